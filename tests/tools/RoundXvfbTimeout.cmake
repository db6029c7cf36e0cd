# The round in the real window plays against robots that take a second a move: it gets more time
# than the other tests, so that a busy machine does not cut it off.
set_tests_properties(RoundXvfb.APlayerPlaysAWholeRoundByClicks PROPERTIES TIMEOUT 900)

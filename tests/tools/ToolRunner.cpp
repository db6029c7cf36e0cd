/*
 * Runs a program from the program folder through the shell, with its standard streams redirected
 * to .in, .out and .err in the temporary folder. Each run rewrites these files, and the text read
 * back replaces that of the run before. WriteFile and ReadFile work on the same folder, so a test
 * can prepare a tool's files and inspect its results.
 */
#include "ToolRunner.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Paths.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::ReadTestFile;

// Single quotes for the shell; the tests' own arguments never hold one.
std::string Quote(const std::string& arg)
{
    // Inside single quotes the shell takes every other character literally.
    if (arg.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test argument");
    }
    return "'" + arg + "'";
}

} // namespace

ToolRunner::ToolRunner() = default;

ToolRunner::~ToolRunner() = default;

int ToolRunner::Run(const std::string& tool, const std::vector<std::string>& args)
{
    return RunWithInput(tool, args, std::string());
}

int ToolRunner::RunWithInput(const std::string& tool, const std::vector<std::string>& args, const std::string& input)
{
    // Written even when empty, so the tool meets end of file instead of waiting on the test's own
    // input.
    WriteFile(".in", std::vector<std::uint8_t>(input.begin(), input.end()));
    const std::filesystem::path program = platform::NativePath(platform::ProgramFolder()) / tool;
    if (!std::filesystem::exists(program)) {
        throw std::runtime_error(program.string() + " is not built");
    }
    std::string command = Quote(program.string());
    for (const std::string& arg : args) {
        command += " " + Quote(arg);
    }
    command += " <" + Quote(PathOf(".in")) + " >" + Quote(PathOf(".out")) + " 2>" + Quote(PathOf(".err"));
    const int status = std::system(command.c_str());
    output_ = ReadTestFile(Folder() / ".out");
    errors_ = ReadTestFile(Folder() / ".err");
    // The exit code sits in bits 8 to 15 of the wait status: 0x0300 gives 3.
    return status < 0 ? -1 : (status >> 8) & 0xFF;
}

void ToolRunner::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::filesystem::path path = Folder() / name;
    // Lets name hold subfolders.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ToolRunner::ReadFile(const std::string& name) const
{
    std::ifstream in(Folder() / name, std::ios::binary);
    // A file that cannot be opened gives an empty vector, like an empty file.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

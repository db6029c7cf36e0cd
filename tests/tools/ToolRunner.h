// Runs one of the tree's tools (built beside the test programs) on files of a temporary folder and
// keeps what it printed. Test thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

class ToolRunner {
public:
    ToolRunner();
    ~ToolRunner();
    ToolRunner(const ToolRunner&) = delete;
    ToolRunner& operator=(const ToolRunner&) = delete;

    // The tool's exit status; its standard output and error go to Output() and Errors().
    int Run(const std::string& tool, const std::vector<std::string>& args);
    // The same with the text as the tool's standard input.
    int RunWithInput(const std::string& tool, const std::vector<std::string>& args, const std::string& input);
    const std::string& Output() const { return output_; }
    const std::string& Errors() const { return errors_; }

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    std::string PathOf(const std::string& name) const { return (Folder() / name).string(); }
    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> ReadFile(const std::string& name) const;

private:
    testsupport::TempFolder folder_{"mrvt-tool-"};
    std::string output_;
    std::string errors_;
};

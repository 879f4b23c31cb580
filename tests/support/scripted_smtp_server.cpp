/*
 * Commands splits into lines the commands.txt log that Start passes to the script as --log. A
 * missing file gives no commands.
 */
#include "scripted_smtp_server.h"

#include <sstream>

namespace test_support {

std::vector<std::string> ScriptedSmtpServer::Commands() const {
    std::vector<std::string> commands;
    std::istringstream lines(ReadFile(peer_.Folder() + "/commands.txt").value_or(""));
    for (std::string line; std::getline(lines, line);) commands.push_back(line);
    return commands;
}

}  // namespace test_support

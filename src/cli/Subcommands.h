// The subcommands of fennwick-cli, each over the same project control as the desktop
// program. Each returns the program's exit status.
#pragma once

#include "cli/CommandLine.h"

class TerminalFrontEnd;

int ListCommand();
int NewCommand(const Invocation& invocation, TerminalFrontEnd& frontEnd);
int RunCommand(const Invocation& invocation, TerminalFrontEnd& frontEnd);
int ReportCommand(const Invocation& invocation);
int SettingsCommand(const Invocation& invocation);
int DeleteCommand(const Invocation& invocation);
int CompactCommand();

// The subcommands of fennwick-cli, each over the same project control as the desktop
// program. Each returns the program's exit status.
#pragma once

#include "cli/CommandLine.h"

class TerminalFrontEnd;
class Workspace;

int ListCommand(const Workspace& workspace);
int NewCommand(const Invocation& invocation, Workspace& workspace, TerminalFrontEnd& frontEnd);
int RunCommand(const Invocation& invocation, Workspace& workspace, TerminalFrontEnd& frontEnd);
int ReportCommand(const Invocation& invocation, Workspace& workspace);
int SettingsCommand(const Invocation& invocation, Workspace& workspace);
int DeleteCommand(const Invocation& invocation, Workspace& workspace);
int CompactCommand(Workspace& workspace);

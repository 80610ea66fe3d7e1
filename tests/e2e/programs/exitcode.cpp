// Runs a program and prints its full 32-bit exit code: the shell status of wine holds only the
// low byte. Usage: exitcode PROGRAM [ARGUMENTS...]; prints "exit N" and exits 0 (or 125 when the
// program cannot be started). When the environment variable TOVIK_COMMAND_LINE is set, it is the
// command line to run, exactly as written (Wine would re-quote arguments given the usual way).
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main() {
  char commandLine[32768];
  DWORD fromEnvironment = GetEnvironmentVariableA("TOVIK_COMMAND_LINE", commandLine, sizeof commandLine);
  if (fromEnvironment == 0 || fromEnvironment >= sizeof commandLine) {
    // Everything after our own name, as typed.
    const char* line = GetCommandLineA();
    bool quoted = *line == '"';
    line++;
    while (*line && (quoted ? *line != '"' : *line != ' ')) line++;
    if (*line == '"') line++;
    while (*line == ' ') line++;
    strncpy(commandLine, line, sizeof commandLine - 1);
    commandLine[sizeof commandLine - 1] = 0;
  }
  // The program must not see the variable meant for us.
  SetEnvironmentVariableA("TOVIK_COMMAND_LINE", NULL);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    printf("cannot start: %lu\n", GetLastError());
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  printf("exit %ld\n", (long)(LONG)code);
  fflush(stdout);
  return 0;
}

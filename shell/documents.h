// Documents and web addresses opened through the shell.
#pragma once
#include <stddef.h>

// Opens target through the shell, else by the open command registered for extension.
void OpenDocument(const char* target, const char* extension);
// Opens an installed document at path by its short path, when the file exists.
void OpenInstalledDocument(const char* path);
// 0 when the key opened (output, 260 bytes, then holds its default value), else the registry error.
long ReadDefaultValue(void* rootKey, const char* keyPath, char* output);
// A registered open command with target in place of its "%1" (and what follows it dropped), in
// output (capacity bytes); false (and nothing to run) when the text does not fit.
bool BuildOpenCommand(char* output, size_t capacity, const char* command, const char* target);

// The rolling checksum that guards file contents and names a run's program file: starting from 0,
// each byte b turns the value v into (v rotated left by 1 bit) + b, modulo 2^32.
#pragma once
#include <stddef.h>
#include <stdint.h>

uint32_t RollingChecksum(uint32_t sum, const void* data, size_t count);

// Load-time checks of the package's records. A package is outside input: every offset, count and
// size inside a record is checked here, once, against the record that holds it, so that every
// later reader can use the record in place. A record that fails makes the package damaged, and
// the failure reason names the field and its offset.
#pragma once
#include <stdint.h>

#include "package/format.h"
#include "package/store.h"

// The layout's page templates and every control-template run they name (and the button bar's)
// lie inside the record; fills templates[0..9] (null for 0) and slot 10 with the closing page.
bool CheckLayout(const uint8_t* record, uint32_t size, const PageTemplate* templates[PageKindCount]);

// The offset table and each packed bitmap (header, colour table and pixel rows) fit the list.
bool CheckPageImages(const uint8_t* record, uint32_t size);

// A complete BMP file of size bytes whose packed bitmap (from byte 14 on) fits the record; only
// its headers are read, so they may stand apart from the pixels.
bool CheckBackground(const BackgroundBitmap& headers, uint32_t size);

bool CheckTitle(const uint8_t* record, uint32_t size);           // NUL-terminated inside
bool CheckWindowSettings(const uint8_t* record, uint32_t size);  // whole, face name terminated
bool CheckResolutions(const uint8_t* record, uint32_t size);     // count entries fit

// Text fields and text sections of the set's settings record; fills set.texts and set.sections.
bool CheckSettings(LanguageSet& set);

// Every FileEntry of the list: recordSize at least 40 and inside the list, its optional blocks
// inside the record. Its strings are read within the record (FindEntryString).
bool CheckFileList(const uint8_t* record, uint32_t size);

#include "uninstaller/registry_rules.h"

#include "common/text.h"
#include "uninstaller/name_compare.h"

// The key in its one form: where it lies and its components after the root.
enum KeyScope : uint8_t {
  ScopeMachine = 1,  // HKEY_LOCAL_MACHINE
  ScopeUser = 2,     // HKEY_CURRENT_USER, or a user's hive below HKEY_USERS
  ScopeClasses = 4,  // the class root, in any of its spellings
};
constexpr int FormParts = 12;  // deeper than the deepest line of the table
struct KeyForm {
  uint8_t scope;
  uint32_t count;  // every component, also those beyond parts
  CountedText parts[FormParts];
};

static CountedText Literal(const char* text) { return CountedText{text, (uint32_t)TextLength(text)}; }
static bool Same(CountedText a, const char* b) { return SameNameNoCase(a.text, a.length, b, TextLength(b)); }

// "ControlSet" and one digit or more.
static bool IsNumberedControlSet(CountedText part) {
  if (part.length <= 10 || !SameNameNoCase(part.text, 10, "ControlSet", 10)) return false;
  for (uint32_t i = 10; i < part.length; i++)
    if (part.text[i] < '0' || part.text[i] > '9') return false;
  return true;
}

static void AddPart(KeyForm* form, CountedText part) {
  if (Same(part, "Wow6432Node")) return;
  if (form->scope == ScopeMachine && form->count == 1 && Same(form->parts[0], "System") && IsNumberedControlSet(part))
    part = Literal("CurrentControlSet");
  if (form->scope != ScopeClasses && form->count == 1 && Same(form->parts[0], "Software") && Same(part, "Classes")) {
    form->scope = ScopeClasses;
    form->count = 0;
    return;
  }
  if (form->count < FormParts) form->parts[form->count] = part;
  form->count++;
}

// How a line of the table decides on the keys it matches.
enum KeyLineKind : uint8_t {
  KeyWhole,    // the key itself is refused; keys below it pass
  KeyTree,     // the key and everything below it are refused
  KeyVendor,   // the key and everything below it pass, though a shorter line refuses them
  KeyService,  // as KeyVendor, when the service named by the last component belongs to the group
};
// The keys many lines lie below, written once.
enum KeyParent : uint8_t { ParentNone, ParentControlSet, ParentVersion, ParentNtVersion };
static const char* const KeyParents[] = {
    "",
    "System\\CurrentControlSet",
    "Software\\Microsoft\\Windows\\CurrentVersion",
    "Software\\Microsoft\\Windows NT\\CurrentVersion",
};
struct KeyLine {
  uint8_t scopes;
  uint8_t kind;
  uint8_t parent;
  const char* path;  // below the parent: components separated by "\", "<name>" standing for any one
};
constexpr uint8_t ScopeSoftware = ScopeMachine | ScopeUser;

// One line per family. The longest line that matches a key decides; of two as long, the refusal.
static const KeyLine KeyLines[] = {
    // The system's hives, whole.
    {ScopeMachine, KeyTree, ParentNone, "SAM"},
    {ScopeMachine, KeyTree, ParentNone, "Security"},
    {ScopeMachine, KeyTree, ParentNone, "Hardware"},
    {ScopeMachine, KeyTree, ParentNone, "BCD00000000"},
    // Everything below System, but for the families a vendor may own.
    {ScopeMachine, KeyTree, ParentNone, "System"},
    {ScopeMachine, KeyService, ParentControlSet, "Services\\<name>"},
    {ScopeMachine, KeyVendor, ParentControlSet, "Services\\EventLog\\<name>\\<name>"},
    {ScopeMachine, KeyVendor, ParentControlSet, "Control\\Print\\Monitors\\<name>"},
    {ScopeMachine, KeyVendor, ParentControlSet, "Control\\SafeBoot\\Minimal\\<name>"},
    {ScopeMachine, KeyVendor, ParentControlSet, "Control\\SafeBoot\\Network\\<name>"},
    // Keys that hold the system's own settings, or whole families of other programs' keys:
    // never removed as a whole; a vendor's key below them may be.
    {ScopeSoftware, KeyWhole, ParentNone, "Software\\Clients"},
    {ScopeSoftware, KeyWhole, ParentNone, "Software\\Microsoft"},
    {ScopeSoftware, KeyWhole, ParentNone, "Software\\Policies"},
    {ScopeSoftware, KeyWhole, ParentNone, "Software\\Microsoft\\Windows"},
    {ScopeSoftware, KeyWhole, ParentNone, "Software\\Microsoft\\Windows NT"},
    {ScopeSoftware, KeyWhole, ParentVersion, ""},
    {ScopeSoftware, KeyWhole, ParentNtVersion, ""},
    {ScopeSoftware, KeyWhole, ParentVersion, "Uninstall"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Run"},
    {ScopeSoftware, KeyWhole, ParentVersion, "RunOnce"},
    {ScopeSoftware, KeyWhole, ParentVersion, "RunServices"},
    {ScopeSoftware, KeyWhole, ParentVersion, "RunServicesOnce"},
    {ScopeSoftware, KeyWhole, ParentVersion, "App Paths"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Explorer"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Explorer\\Shell Folders"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Explorer\\User Shell Folders"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Shell Extensions"},
    {ScopeSoftware, KeyWhole, ParentVersion, "SharedDLLs"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Policies"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Installer"},
    {ScopeSoftware, KeyWhole, ParentVersion, "Fonts"},
    {ScopeSoftware, KeyWhole, ParentNtVersion, "Fonts"},
    {ScopeSoftware, KeyWhole, ParentNone, "Control Panel\\Desktop"},
    {ScopeSoftware, KeyWhole, ParentNone, "Control Panel\\International"},
    // Families where any key is the system's: what starts programs, who may log on, keys.
    {ScopeSoftware, KeyTree, ParentNtVersion, "Image File Execution Options"},
    {ScopeSoftware, KeyTree, ParentNtVersion, "ProfileList"},
    {ScopeSoftware, KeyTree, ParentNtVersion, "Winlogon"},
    {ScopeSoftware, KeyTree, ParentNone, "Software\\Microsoft\\Cryptography"},
    {ScopeSoftware, KeyTree, ParentNone, "Software\\Microsoft\\.NETFramework"},
    // The classes the system itself opens files, folders and programs with.
    {ScopeClasses, KeyTree, ParentNone, "exefile"},
    {ScopeClasses, KeyTree, ParentNone, ".exe"},
    {ScopeClasses, KeyTree, ParentNone, ".com"},
    {ScopeClasses, KeyTree, ParentNone, ".bat"},
    {ScopeClasses, KeyTree, ParentNone, ".cmd"},
    {ScopeClasses, KeyTree, ParentNone, ".lnk"},
    {ScopeClasses, KeyTree, ParentNone, "batfile"},
    {ScopeClasses, KeyTree, ParentNone, "cmdfile"},
    {ScopeClasses, KeyTree, ParentNone, "comfile"},
    {ScopeClasses, KeyTree, ParentNone, "lnkfile"},
    {ScopeClasses, KeyTree, ParentNone, "Directory"},
    {ScopeClasses, KeyTree, ParentNone, "Folder"},
    {ScopeClasses, KeyTree, ParentNone, "Drive"},
    {ScopeClasses, KeyTree, ParentNone, "*"},
    {ScopeClasses, KeyTree, ParentNone, "AllFilesystemObjects"},
    {ScopeClasses, KeyTree, ParentNone, "Installer"},
    // Every program's classes: a vendor's own CLSID, interface, type library or AppID below passes.
    {ScopeClasses, KeyWhole, ParentNone, "CLSID"},
    {ScopeClasses, KeyWhole, ParentNone, "Interface"},
    {ScopeClasses, KeyWhole, ParentNone, "TypeLib"},
    {ScopeClasses, KeyWhole, ParentNone, "AppID"},
};

// Matches the components of text against the form's from *n on; false at the first that differs.
static bool MatchParts(const char* text, const KeyForm& form, uint32_t* n) {
  for (const char* p = text; *p;) {
    const char* end = p;
    while (*end && *end != '\\') end++;
    if (*n >= form.count || *n >= FormParts) return false;
    CountedText pattern = {p, (uint32_t)(end - p)};
    if (!SameNameNoCase(pattern.text, pattern.length, "<name>", 6) &&
        !SameNameNoCase(form.parts[*n].text, form.parts[*n].length, pattern.text, pattern.length))
      return false;
    ++*n;
    p = *end ? end + 1 : end;
  }
  return true;
}

// The number of components of a line when it matches the key (0 when it does not).
static uint32_t MatchLength(const KeyLine& line, const KeyForm& form) {
  uint32_t n = 0;
  if (!(line.scopes & form.scope) || !MatchParts(KeyParents[line.parent], form, &n) ||
      !MatchParts(line.path, form, &n))
    return 0;
  if (line.kind == KeyWhole && n != form.count) return 0;
  return n;
}

static const char* ScopeName(uint8_t scopes) {
  return scopes == ScopeMachine ? "HKLM" : scopes == ScopeClasses ? "HKCR" : "HKLM or HKCU";
}

static void DescribeLine(KeyCheck* check, const KeyLine& line) {
  const char* extent = line.kind == KeyWhole  ? " as a whole"
                       : line.kind == KeyTree ? " and everything below it"
                                              : " only for a service of this group";
  FormatArg args[] = {TextArg(ScopeName(line.scopes)), TextArg(KeyParents[line.parent]),
                      TextArg(line.parent && line.path[0] ? "\\" : ""), TextArg(line.path), TextArg(extent)};
  FormatText(check->family, sizeof check->family, "%s\\%s%s%s%s", args, 5);
}

// The key's components into form; a rule when the key is out of shape.
static int FormOf(uint32_t root, const char* text, uint32_t length, KeyForm* form) {
  form->count = 0;
  form->scope = root == 0x80000000u ? ScopeClasses : root == 0x80000002u ? ScopeMachine : ScopeUser;
  bool hive = root == 0x80000003u;  // below HKEY_USERS the first component is a user's whole hive
  uint32_t start = 0;
  for (uint32_t i = 0; i <= length; i++) {
    if (i < length) {
      if ((unsigned char)text[i] < 0x20) return RuleBadCharacter;
      if (text[i] != '\\') continue;
    }
    CountedText part = {text + start, i - start};
    if (!part.length) return RuleEmptyComponent;
    start = i + 1;
    if (hive) {
      hive = false;
      if (part.length >= 8 && SameNameNoCase(part.text + part.length - 8, 8, "_Classes", 8)) form->scope = ScopeClasses;
      continue;
    }
    AddPart(form, part);
  }
  if (hive || form->count < (form->scope == ScopeClasses ? 1u : 2u)) return RuleTooFewComponents;
  return RuleOk;
}

int CheckRegistryKey(uint32_t root, CountedText path, const KeyContext* context, KeyCheck* check) {
  check->key[0] = check->family[0] = 0;
  if (root < 0x80000000u || root > 0x80000003u) return RuleUnknownRoot;
  uint32_t length = path.length;
  while (length > 0 && path.text[length - 1] == '\\') length--;  // "Software\Vendor\" is the same key
  if (length == 0) return RuleTooFewComponents;
  if (length >= sizeof check->key) return RuleTooLong;
  KeyForm form;
  int rule = FormOf(root, path.text, length, &form);
  if (rule != RuleOk) return rule;
  CopyTextPart(check->key, sizeof check->key, path.text, length);

  const KeyLine* decided = nullptr;
  const KeyLine* refusedService = nullptr;
  uint32_t longest = 0;
  for (const KeyLine& line : KeyLines) {
    uint32_t n = MatchLength(line, form);
    if (!n) continue;
    if (line.kind == KeyService &&
        !(context && context->serviceIsOurs && context->serviceIsOurs(*context, form.parts[n - 1]))) {
      refusedService = &line;
      continue;
    }
    bool refuses = line.kind == KeyWhole || line.kind == KeyTree;
    if (n > longest || (n == longest && refuses)) {
      decided = &line;
      longest = n;
    }
  }
  if (!decided || decided->kind == KeyVendor || decided->kind == KeyService) return RuleOk;
  DescribeLine(check, refusedService ? *refusedService : *decided);
  return refusedService ? RuleServiceNotOurs : RuleSystemKey;
}

bool ImagePathNamesFile(const char* imagePath, const char* windowsFolder, const char* file) {
  const char* text = imagePath;
  bool quoted = *text == '"';
  if (quoted) text++;
  if (StartsWithNoCase(text, "\\??\\")) text += 4;
  char path[520];
  path[0] = 0;
  if (StartsWithNoCase(text, "\\SystemRoot\\")) {
    CopyText(path, sizeof path, windowsFolder);
    text += 11;  // from its backslash
  } else if (!(text[0] && text[1] == ':') && !(text[0] == '\\' && text[1] == '\\')) {
    CopyText(path, sizeof path, windowsFolder);
    AppendText(path, sizeof path, "\\");
  }
  AppendText(path, sizeof path, text);
  size_t length = TextLength(path), fileLength = TextLength(file);
  if (quoted) {
    const char* close = FindText(path, "\"");
    if (!close) return false;
    length = (size_t)(close - path);
  }
  if (length < fileLength || (length > fileLength && (quoted || path[fileLength] != ' '))) return false;
  return SameNameNoCase(path, fileLength, file, fileLength);
}

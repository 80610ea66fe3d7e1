// The record rules' promises as properties: whatever a record holds, what a rule accepts has the
// promised shape (a full path with no "." or ".." component, device prefix, stream, name ending
// in a dot or space, root or administrative share; a link's name; the key as it was recorded),
// and a key's verdict does not change with its spelling (letter case, Wow6432Node, a numbered
// control set, the class root's five forms). A broken property aborts with its name.
//
// Input: one byte of choices (bits 0-1 the key's root, bit 2 the system's answer for service
// keys, bits 3-5 the remembered folder's root index), then the fields separated by NUL bytes:
// directory, name, link folder, saved folder, link name, key, INI file, INI section.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "common/share_alias.h"
#include "uninstaller/record_rules.h"
#include "uninstaller/registry_rules.h"

namespace {

const char OwnFolder[] = "C:\\Program Files\\Product\\";

[[noreturn]] void Broken(const char* property, const std::string& subject) {
  fprintf(stderr, "record_rules_fuzz: property \"%s\" broken by \"%s\"\n", property, subject.c_str());
  abort();
}

std::vector<std::string> Names(const std::string& path, size_t from) {
  std::vector<std::string> names;
  size_t start = from;
  for (size_t i = from; i <= path.size(); i++) {
    if (i < path.size() && path[i] != '\\') continue;
    names.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return names;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where the names of a full path begin: after "X:\" or after "\\".
size_t NamesStart(const std::string& p) {
  if (p.size() >= 3 && IsLetter(p[0]) && p[1] == ':' && p[2] == '\\') return 3;
  return 2;
}

struct PathProperty {
  const char* name;
  std::function<bool(const std::string&)> holds;
};

// What every accepted path is.
const PathProperty PathProperties[] = {
    {"a full path", [](const std::string& p) {
       return (p.size() >= 3 && IsLetter(p[0]) && p[1] == ':' && p[2] == '\\') ||
              (p.size() >= 3 && p[0] == '\\' && p[1] == '\\');
     }},
    {"no device prefix", [](const std::string& p) {
       return p.compare(0, 4, "\\\\?\\") != 0 && p.compare(0, 4, "\\\\.\\") != 0 && p.compare(0, 4, "\\??\\") != 0;
     }},
    {"backslashes only", [](const std::string& p) { return p.find('/') == std::string::npos; }},
    {"no control character", [](const std::string& p) {
       for (char c : p)
         if ((unsigned char)c < 0x20) return false;
       return true;
     }},
    {"no stream or second drive", [](const std::string& p) { return p.find(':', 2) == std::string::npos; }},
    {"no empty, \".\" or \"..\" name", [](const std::string& p) {
       for (const std::string& n : Names(p, NamesStart(p)))
         if (n.empty() || n == "." || n == "..") return false;
       return true;
     }},
    {"no name ending in a dot or a space", [](const std::string& p) {
       for (const std::string& n : Names(p, NamesStart(p)))
         if (!n.empty() && (n.back() == '.' || n.back() == ' ')) return false;
       return true;
     }},
    {"not a root", [](const std::string& p) {
       if (p[0] != '\\') return p.size() > 3;
       return Names(p, 2).size() >= 3;  // server, share and a name
     }},
    {"no administrative share", [](const std::string& p) {
       if (p[0] != '\\') return true;
       std::vector<std::string> names = Names(p, 2);
       if (names[0].empty() || names[0][0] == ';') return false;
       std::string share = names.size() > 1 ? names[1] : "";
       for (char& c : share) c = (char)toupper((unsigned char)c);
       return !(share.size() == 2 && share[1] == '$' && IsLetter(share[0])) && share != "ADMIN$";
     }},
    {"shorter than 260", [](const std::string& p) { return p.size() < 260; }},
};

void ExpectPath(const std::string& path) {
  for (const PathProperty& property : PathProperties)
    if (!property.holds(path)) Broken(property.name, path);
  if (IsShareAlias(path.c_str())) Broken("no share alias", path);
}

CountedText Counted(const std::string& s) { return CountedText{s.data(), (uint32_t)s.size()}; }

void CheckFileRecord(const std::string& directory, const std::string& name) {
  UninstallFileItem item = {Counted(directory), Counted(name), 0};
  char path[260];
  if (ResolveFileRecord(path, sizeof path, OwnFolder, item) != RuleOk) return;
  ExpectPath(path);
  bool relative = !directory.empty() && directory[0] == '.';
  if (relative && strncmp(path, OwnFolder, strlen(OwnFolder) - 1) != 0)
    Broken("a relative record stays below the own folder", path);
}

void CheckShortcut(const std::string& linkFolder, const std::string& savedFolder, const std::string& name) {
  UninstallShortcutItem item = {0, Counted(linkFolder), Counted(savedFolder), Counted(name)};
  char link[260], folder[260];
  if (ResolveShortcutRecord(link, folder, sizeof link, item) != RuleOk) return;
  ExpectPath(folder);
  ExpectPath(link);
  std::string l = link, extension = l.size() >= 4 ? l.substr(l.size() - 4) : "";
  for (char& c : extension) c = (char)tolower((unsigned char)c);
  if (extension != ".lnk" && extension != ".pif" && extension != ".url") Broken("a link's name", l);
  if (l != std::string(folder) + "\\" + name) Broken("the link lies in its folder", l);
}

bool s_serviceAnswer;
bool ServiceAnswer(const KeyContext&, CountedText) { return s_serviceAnswer; }
const KeyContext Context = {ServiceAnswer, nullptr, nullptr};

int Verdict(uint32_t root, const std::string& key) {
  KeyCheck check;
  return CheckRegistryKey(root, Counted(key), &Context, &check);
}

// Another spelling of the same key is accepted or refused as the key is (when it fits the rule's
// buffer); a malformed key may be refused for another of its faults.
void ExpectSameVerdict(const char* property, uint32_t root, const std::string& key, int verdict,
                       uint32_t otherRoot, const std::string& other) {
  if (other.size() >= 500 || key.size() >= 500) return;
  int otherVerdict = Verdict(otherRoot, other);
  bool malformed = verdict == RuleEmptyComponent || verdict == RuleBadCharacter || verdict == RuleTooFewComponents;
  if ((otherVerdict == RuleOk) != (verdict == RuleOk) || (!malformed && otherVerdict != verdict))
    Broken(property, key + " | " + other);
}

std::string FlipCase(std::string text) {
  for (char& c : text)
    if (IsLetter(c)) c ^= 0x20;
  return text;
}

void CheckKey(uint32_t root, const std::string& key) {
  KeyCheck check;
  int verdict = CheckRegistryKey(root, Counted(key), &Context, &check);
  if (verdict == RuleOk) {
    std::string recorded = key;
    while (!recorded.empty() && recorded.back() == '\\') recorded.pop_back();
    if (recorded != check.key) Broken("what is removed is what was recorded", key);
    if (Verdict(root, check.key) != RuleOk) Broken("accepted again as removed", key);
    if (recorded.empty() || recorded.find("\\\\") != std::string::npos || recorded[0] == '\\')
      Broken("an accepted key has its components", key);
  }
  ExpectSameVerdict("letter case changes nothing", root, key, verdict, root, FlipCase(key));
  size_t slash = key.find('\\');
  if (slash != std::string::npos)
    ExpectSameVerdict("Wow6432Node changes nothing", root, key, verdict, root,
                      key.substr(0, slash) + "\\Wow6432Node" + key.substr(slash));
  const std::string current = "System\\CurrentControlSet\\";
  if (root == 0x80000002u && key.compare(0, current.size(), current) == 0)
    ExpectSameVerdict("a numbered control set is the current one", root, key, verdict, root,
                      "System\\ControlSet001\\" + key.substr(current.size()));
  if (root == 0x80000000u && !key.empty() && key[0] != '\\') {
    const struct {
      uint32_t root;
      const char* prefix;
    } spellings[] = {{0x80000002u, "Software\\Classes\\"},
                     {0x80000001u, "Software\\Classes\\"},
                     {0x80000003u, "S-1-5-21-7\\Software\\Classes\\"},
                     {0x80000003u, "S-1-5-21-7_Classes\\"},
                     {0x80000002u, "Software\\Wow6432Node\\Classes\\"}};
    for (const auto& s : spellings)
      ExpectSameVerdict("every class root is one", root, key, verdict, s.root, s.prefix + key);
  }
}

void CheckIni(const std::string& file, const std::string& section) {
  char path[260];
  if (ExpandIniFile(path, sizeof path, Counted(file), "C:\\Windows", "C:\\Windows\\System32") != IniExpanded) return;
  if (CheckIniFile(path, Counted(section)) != RuleOk) return;
  ExpectPath(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1 || size > 4096) return 0;
  uint8_t choices = bytes[0];
  std::vector<std::string> fields(8);
  size_t field = 0;
  for (size_t i = 1; i < size && field < fields.size(); i++) {
    if (bytes[i] == 0) {
      field++;
      continue;
    }
    fields[field] += (char)bytes[i];
  }
  CheckFileRecord(fields[0], fields[1]);
  CheckShortcut(fields[2], fields[3], fields[4]);
  s_serviceAnswer = choices & 4;
  CheckKey(0x80000000u + (choices & 3), fields[5]);
  CheckIni(fields[6], fields[7]);
  UninstallProduct product = {};
  product.dirRegRoot = (choices >> 3) & 7;
  product.dirRegValue = Counted(fields[1]);
  RememberedValue values[2];
  int count = RememberedValuesOf(product, values);
  for (int i = 0; i < count; i++)
    if (values[i].root < 0x80000000u || values[i].root > 0x80000003u ||
        values[i].value.text < fields[1].data() ||
        values[i].value.text + values[i].value.length > fields[1].data() + fields[1].size())
      Broken("a remembered value lies under one of the four roots, inside its field", fields[1]);
  return 0;
}

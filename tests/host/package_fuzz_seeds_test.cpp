// Seeds for the loader fuzzer: packages the builder writes, put into the fuzzer's corpus folder
// in the build tree ($TOVIK_BUILD/fuzz-corpus/loader_fuzz), so that the fuzzer starts from real
// chunk chains. The fuzzer reads a package without its program image.
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "tests/host/package_test_support.h"
#include "tools/builder/builder.h"

using nlohmann::json;

class LoaderFuzzSeeds : public PackageTest {};

TEST_F(LoaderFuzzSeeds, WrittenIntoTheBuildTree) {
  const char* build = getenv("TOVIK_BUILD");
  if (!build) GTEST_SKIP() << "TOVIK_BUILD names no build folder";
  std::string corpus = std::string(build) + "/fuzz-corpus";
  mkdir(corpus.c_str(), 0755);
  corpus += "/loader_fuzz";
  mkdir(corpus.c_str(), 0755);

  json files = {{{"text", "one"}, {"name", "a.txt"}, {"version", {{"ms", 1}, {"ls", 2}, {"language", 1033}}}},
                {{"directory", "sub\\"}},
                {{"text", "two"}, {"name", "sub\\b.txt"}, {"times", {{"lastWrite", 1}}}, {"method", "bzip2"}}};
  json small = {{"product", "Seed"}, {"pageImages", nullptr}, {"backgrounds", {{{"width", 8}, {"height", 8}}}},
                {"files", files}, {"uninstallBlock", {{{"id", 4663}, {"hex", "01 00 00 00"}}}}};
  json stored = small;
  stored["chunkMethods"] = {{"layout", "stored"}, {"settings", "stored"}, {"fileList", "stored"},
                            {"title", "stored"}, {"windowSettings", "stored"}, {"resolutions", "stored"},
                            {"background", "stored"}, {"uninstallBlock", "stored"}};
  json bzip2 = small;
  bzip2["chunkMethods"] = {{"layout", "bzip2"}, {"settings", "bzip2"}, {"fileList", "bzip2"}};
  json preview = small;
  preview.erase("files");
  preview.erase("uninstallBlock");
  preview["languages"] = {{{"files", files}}, {{"texts", {{"messages", {{"0", "Second"}}}}}}};
  preview["preview"] = {{"page", 2}, {"language", 1}};
  json images = {{"product", "Images"},
                 {"backgrounds", {{{"width", 4}, {"height", 4}}, {{"width", 1024}, {"height", 768}}}},
                 {"files", files}};

  int written = 0;
  for (const auto& [name, manifest] : {std::pair<const char*, json>{"small", small}, {"stored", stored},
                                        {"bzip2", bzip2}, {"preview", preview}, {"images", images}}) {
    BuiltPackage built;
    std::string error;
    ASSERT_TRUE(BuildPackage(manifest, "/", &built, &error)) << name << ": " << error;
    WriteBytes(corpus + "/seed_" + name, built.package);
    // As the fuzzer sees it: after an empty program image, and loading in full.
    Bytes file(PackageSearchStart, 0);
    file.insert(file.end(), built.package.begin(), built.package.end());
    WriteBytes(PathOf("setup.exe"), file);
    SetSource(PathOf("setup.exe"));
    EXPECT_TRUE(LoadPackage()) << name;
    ++written;
  }
  EXPECT_EQ(written, 5);
}

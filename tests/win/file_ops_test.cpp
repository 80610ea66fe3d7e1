// The shared file operations on real files under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/file_ops.h"
#include "tests/win/scratch_folder.h"

TEST(FileOps, ReadWriteSeekAndSize) {
  ScratchFolder dir("file_ops");
  std::string path = dir.Path("data.bin");
  FileHandle out = CreateNewFile(path.c_str());
  ASSERT_NE(out, INVALID_FILE);
  EXPECT_EQ(WriteExact(out, "0123456789", 10), WriteOk);
  CloseFile(out);

  FileHandle in = OpenForReading(path.c_str());
  ASSERT_NE(in, INVALID_FILE);
  char buffer[16] = {};
  EXPECT_TRUE(SeekTo(in, 2));
  EXPECT_EQ(FileSize(in), 10u);
  EXPECT_EQ(FilePosition(in), 2u);  // the size leaves the position alone
  EXPECT_EQ(ReadExact(in, buffer, 3), ReadOk);
  EXPECT_STREQ(buffer, "234");
  EXPECT_TRUE(SeekBy(in, 2));
  EXPECT_EQ(ReadExact(in, buffer, 1), ReadOk);
  EXPECT_EQ(buffer[0], '7');
  EXPECT_TRUE(SeekFromEnd(in, -1));
  EXPECT_EQ(ReadExact(in, buffer, 1), ReadOk);
  EXPECT_EQ(buffer[0], '9');
  EXPECT_EQ(ReadExact(in, buffer, 1), ReadFailed);  // at the end
  EXPECT_TRUE(SeekTo(in, 8));
  EXPECT_EQ(ReadExact(in, buffer, 4), ReadFailed);  // short read
  EXPECT_EQ(WriteExact(in, "x", 1), WriteFailed);   // opened for reading only
  CloseFile(in);
}

TEST(FileOps, SharingAndMissingFiles) {
  ScratchFolder dir("file_sharing");
  std::string path = dir.Path("held.txt");
  EXPECT_EQ(OpenForReading(path.c_str()), INVALID_FILE);
  EXPECT_EQ(OpenForReadWrite(path.c_str()), INVALID_FILE);
  EXPECT_FALSE(FileExists(path.c_str()));

  FileHandle writer = CreateNewFile(path.c_str());
  ASSERT_NE(writer, INVALID_FILE);
  EXPECT_TRUE(FileExists(path.c_str()));
  EXPECT_TRUE(FileExists(dir.Path("").c_str()) || FileExists(dir.Path(".").c_str()));
  // A file created for writing is not shared: nobody else may open it meanwhile.
  EXPECT_EQ(OpenForReading(path.c_str()), INVALID_FILE);
  CloseFile(writer);

  FileHandle reader = OpenForReading(path.c_str());
  ASSERT_NE(reader, INVALID_FILE);
  FileHandle second = OpenForReading(path.c_str());  // readers share
  EXPECT_NE(second, INVALID_FILE);
  EXPECT_EQ(OpenForWriting(path.c_str()), INVALID_FILE);
  CloseFile(second);
  CloseFile(reader);
}

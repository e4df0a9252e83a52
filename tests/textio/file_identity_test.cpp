#include "textio/file_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/windows_paths.h"

namespace {

// How a name splits into its directory and last component, and where a link's text leads,
// on this system (POSIX: '/' alone separates, "/" is the root).
TEST(FileIdentityTest, SplitsNamesAtTheirLastSeparator) {
  struct Case {
    const char* name;
    const char* directory;
    const char* last;
  };
  for (const Case& c : {Case{"ring8.dat", ".", "ring8.dat"}, Case{"a/b/c.dat", "a/b", "c.dat"},
                        Case{"/c.dat", "/", "c.dat"}, Case{"//c.dat", "/", "c.dat"},
                        Case{"/", "/", ""}, Case{"a//c", "a/", "c"}, Case{"sub/", "sub", ""},
                        Case{"sub\\out.dat", ".", "sub\\out.dat"}}) {
    EXPECT_EQ(c.directory, directoryOf(c.name)) << c.name;
    EXPECT_EQ(c.last, lastComponentOf(c.name)) << c.name;
  }
  EXPECT_EQ("sub/../ring8.dat", linkDestination("sub/out.dat", "../ring8.dat"));
  EXPECT_EQ("../ring8.dat", linkDestination("out.dat", "../ring8.dat"));
  EXPECT_EQ("/tmp/ring8.dat", linkDestination("sub/out.dat", "/tmp/ring8.dat"));
  EXPECT_EQ("//x", linkDestination("/out.dat", "x"));
}

// The roots of Windows paths, which the Windows platform layer keeps whole when it splits a
// name: a drive, a share, the system's namespaces.
TEST(FileIdentityTest, FindsTheRootsOfWindowsPaths) {
  struct Case {
    const char* path;
    size_t root;
  };
  for (const Case& c : {Case{"ring8.dat", 0}, Case{"sub\\out.dat", 0}, Case{"sub/out.dat", 0},
                        Case{"C:\\runs\\ring8.dat", 3}, Case{"c:/ring8.dat", 3},
                        Case{"D:ring8.dat", 2}, Case{"D:", 2}, Case{"\\ring8.dat", 1},
                        Case{"/ring8.dat", 1}, Case{"\\\\server\\share\\ring8.dat", 15},
                        Case{"//server/share", 14}, Case{"\\\\server", 8},
                        Case{"\\\\?\\C:\\runs\\ring8.dat", 7},
                        Case{"\\\\?\\UNC\\server\\share\\x", 21}, Case{"\\\\.\\NUL", 4},
                        Case{"\\\\.\\pipe\\kelvara4", 4}, Case{"1:ring8.dat", 0}}) {
    EXPECT_EQ(c.root, windowsRootLength(c.path)) << c.path;
  }
  EXPECT_TRUE(isWindowsSeparator('\\'));
  EXPECT_TRUE(isWindowsSeparator('/'));
  EXPECT_FALSE(isWindowsSeparator(':'));
}

}  // namespace

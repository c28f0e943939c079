/*
 * Checks how DOS names are turned into full upper-case paths by text alone. The drive's current
 * directory is handed in as a string, so the cases need no such drives or directories.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_paths.h"

namespace dos_paths = platform::dos_paths;

// From C:\TEXTE the first of three ".." removes TEXTE and the other two stay at the root. An empty
// directory stands for the root of the drive named. Only ASCII letters are raised: the UTF-8 bytes
// of the umlauts stay as they are, also in the directory part.
TEST(WindowsPaths, ResolveAgainstTheDrivesDirectory) {
    const struct {
        const char* name;
        const char* directory; // the current directory of the drive the name is on
        const char* full;
    } cases[] = {
        {"a.txt", "C:\\TEXTE", "C:\\TEXTE\\A.TXT"},
        {"a.txt", "C:\\", "C:\\A.TXT"},
        {"..\\a.txt", "C:\\texte\\alt", "C:\\TEXTE\\A.TXT"},
        {"..\\..\\..\\a.txt", "C:\\TEXTE", "C:\\A.TXT"},
        {"\\briefe\\b.txt", "C:\\TEXTE", "C:\\BRIEFE\\B.TXT"},
        {"d:x.txt", "D:\\DATEN", "D:\\DATEN\\X.TXT"},
        {"d:\\x.txt", "D:\\DATEN", "D:\\X.TXT"},
        {"d:x.txt", "", "D:\\X.TXT"},
        {"c:", "C:\\texte", "C:\\TEXTE"},
        {"c:\\", "C:\\TEXTE", "C:\\"},
        {"..", "C:\\", "C:\\"},
        {".", "C:\\TEXTE", "C:\\TEXTE"},
        {"a/b/./c.txt", "c:\\x", "C:\\X\\A\\B\\C.TXT"},
        {"dir\\\\sub\\", "C:\\", "C:\\DIR\\SUB"},
        {"\xC3\xA4nderung.txt", "C:\\B\xC3\xBCro", "C:\\B\xC3\xBCRO\\\xC3\xA4NDERUNG.TXT"},
        // Network names: never above the share.
        {"\\\\server\\share\\dir\\..\\..\\f.txt", "C:\\", "\\\\SERVER\\SHARE\\F.TXT"},
        {"//server/share", "C:\\", "\\\\SERVER\\SHARE\\"},
        {"f.txt", "\\\\server\\share\\dir", "\\\\SERVER\\SHARE\\DIR\\F.TXT"},
        {"\\f.txt", "\\\\server\\share\\dir", "\\\\SERVER\\SHARE\\F.TXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_paths::resolve(c.name, c.directory), c.full) << c.name;
}

TEST(WindowsPaths, NamesDriveAndShortenedHead) {
    EXPECT_TRUE(dos_paths::names_drive("d:"));
    EXPECT_TRUE(dos_paths::names_drive("C:\\x"));
    EXPECT_FALSE(dos_paths::names_drive("d"));
    EXPECT_FALSE(dos_paths::names_drive("\\\\server\\share"));
    // Both results are the first two characters of the path followed by a backslash and three
    // dots, which is why the network name gives three backslashes in a row.
    EXPECT_EQ(dos_paths::shortened_head("C:\\TEXTE\\A.TXT").view(), "C:\\...");
    EXPECT_EQ(dos_paths::shortened_head("\\\\SERVER\\SHARE\\A.TXT").view(), "\\\\\\...");
}

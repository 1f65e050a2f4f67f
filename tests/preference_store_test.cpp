/*
 * Tests the preference store against real files, each in its own temporary working directory: a
 * test writes the starting bytes, opens a PreferenceFile, reads or writes through it, closes it
 * and compares the bytes left on disk. The cases show that an untouched file keeps its bytes,
 * while one write rewrites every line as "key = value" with CRLF. They also cover files held by
 * another opener, names that are not regular files, write-backs through links and write-backs that
 * fail midway. The last tests check the text-to-number rules and that PreferenceDocument gives the
 * same entries when it parses its own output.
 */
#include "settings/preference_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "core/number_text.h"
#include "settings/preference_document.h"
#include "tests/doubles/failing_file_ops.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

// One row of the byte-in, byte-out table; the loop below runs each row in a fresh directory.
struct FileCase {
  const char* name;
  std::optional<std::string> before;             // nothing: the file does not exist
  std::function<void(PreferenceFile&)> actions;  // between opening and closing
  std::optional<std::string> after;              // nothing: the file must not exist
};

// With nothing done between open and close, nothing is written back, so a missing file stays
// missing.
void NoActions(PreferenceFile&) {}

TEST(PreferenceStoreTest, FilesBytesInAndOut) {
  // Mixed line endings, blanks around "=", a comment with no space, a tab-indented key and empty
  // lines. The second case traces one write over it: empty lines go, "Step =3" becomes "Step = 3",
  // ";no space" gains a space, the trailing blanks after 12 stay, and every line ends in CRLF.
  const std::string handWritten = "; settings\r\n\r\n  Level=12  \n;no space\n\tStep =3\n\n";
  const FileCase cases[] = {
      {"unmodified hand-written file stays byte for byte", handWritten,
       [](PreferenceFile& f) { EXPECT_EQ(f.ReadText("Level", "x"), "12"); }, handWritten},
      {"one write normalises every line", handWritten, [](PreferenceFile& f) { f.WriteText("Bright", "1"); },
       "; settings\r\nLevel = 12  \r\n; no space\r\nStep = 3\r\nBright = 1\r\n"},
      {"lower-case key found and rewritten in the caller's case", "level=4\r\n",
       [](PreferenceFile& f) {
         // "Level" finds the line "level": keys match without regard to case. The write then puts
         // the caller's spelling back into the file.
         EXPECT_EQ(f.ReadInteger("Level", 9), 4);
         f.WriteText("Level", "5");
       },
       "Level = 5\r\n"},
      {"second duplicate never read but written back", "a=1\r\nA=2\r\n",
       [](PreferenceFile& f) {
         // With "a" and "A" both present, only the first is read and updated; the second survives
         // the rewrite, itself normalised to "A = 2".
         EXPECT_EQ(f.ReadText("a", ""), "1");
         f.WriteText("a", "3");
       },
       "a = 3\r\nA = 2\r\n"},
      {"empty value reads 0 and empty text, never the default", "Level=\r\nStep\r\n",
       [](PreferenceFile& f) {
         // Both "Level=" and a bare "Step" count as present, so they give 0 and empty text; only a
         // key with no line at all gives the default.
         EXPECT_EQ(f.ReadInteger("Level", 7), 0);
         EXPECT_EQ(f.ReadText("Level", "d"), "");
         EXPECT_EQ(f.ReadInteger("Step", 7), 0);
         EXPECT_EQ(f.ReadInteger("Absent", 7), 7);
         EXPECT_EQ(f.ReadText("Absent", "d"), "d");
       },
       "Level=\r\nStep\r\n"},
      {"group with inner spaces is another group; lower-case header matches",
       "[ MainWin ]\r\nac=spaced\r\n[mainwin]\r\nac=lower\r\n",
       [](PreferenceFile& f) {
         // Group names match without regard to case but keep their blanks, so "MainWin" finds
         // "[mainwin]" and " MainWin " finds "[ MainWin ]". The empty name selects the lines
         // before the first header, which hold no "ac".
         EXPECT_TRUE(f.SelectGroup("MainWin"));
         EXPECT_EQ(f.ReadText("ac", ""), "lower");
         EXPECT_TRUE(f.SelectGroup(" MainWin "));
         EXPECT_EQ(f.ReadText("AC", ""), "spaced");
         EXPECT_TRUE(f.SelectGroup(""));
         EXPECT_EQ(f.ReadText("ac", "top"), "top");
       },
       "[ MainWin ]\r\nac=spaced\r\n[mainwin]\r\nac=lower\r\n"},
      {"key written to a file that begins with a header becomes the first line", "[g]\r\nk=1\r\n",
       [](PreferenceFile& f) { f.WriteText("Top", "1"); }, "Top = 1\r\n[g]\r\nk = 1\r\n"},
      {"new key goes to the end of its group's section", "a=1\r\n[g]\r\nk=1\r\n[h]\r\n",
       [](PreferenceFile& f) {
         // "G" selects "[g]". The new key lands after the group's last line, before "[h]", and "b"
         // lands after "a", before "[g]".
         f.SelectGroup("G");
         f.WriteText("n", "2");
         f.SelectGroup("");
         f.WriteText("b", "3");
       },
       "a = 1\r\nb = 3\r\n[g]\r\nk = 1\r\nn = 2\r\n[h]\r\n"},
      {"pending group read finds nothing, first write appends it", "a=1\r\n",
       [](PreferenceFile& f) {
         // A group missing from the file is not found, and reads then see none of the top lines
         // either. The first write appends the "[New]" header, and the second follows it.
         EXPECT_FALSE(f.SelectGroup("New"));
         EXPECT_EQ(f.ReadText("a", "none"), "none");
         f.WriteText("k", "v");
         f.WriteText("k2", "w");
       },
       "a = 1\r\n[New]\r\nk = v\r\nk2 = w\r\n"},
      {"missing file with no write is not created", std::nullopt, NoActions, std::nullopt},
      {"missing file with one write holds one line", std::nullopt,
       [](PreferenceFile& f) { f.WriteInteger("X_form", -5); }, "X_form = -5\r\n"},
      {"header without closing bracket and text after it", "[abc\r\n[g] tail\r\nk=1\r\n",
       [](PreferenceFile& f) {
         // A header without "]" still names "abc", and text after "]" is ignored, so "[g] tail"
         // names "g". With no write, the bytes stay.
         EXPECT_TRUE(f.SelectGroup("abc"));
         EXPECT_TRUE(f.SelectGroup("g"));
         EXPECT_EQ(f.ReadText("k", ""), "1");
       },
       "[abc\r\n[g] tail\r\nk=1\r\n"},
      {"value trims for reading, keeps trailing blanks in the file", "k =  12 \t\r\n",
       [](PreferenceFile& f) {
         // Reads trim the value. The rewrite drops the blanks before "12" but keeps the " \t"
         // after it.
         EXPECT_EQ(f.ReadText("k", ""), "12");
         f.WriteText("other", "");
       },
       "k = 12 \t\r\nother = \r\n"},
      {"UTF-8 file: mark and empty line, Latin-1 mapping both ways", "\xEF\xBB\xBFname=\xC3\xA9\xE2\x82\xAC\n",
       [](PreferenceFile& f) {
         // A file that starts with the UTF-8 mark gives Latin-1 text: "é" reads as byte E9, and
         // the euro sign, which has no Latin-1 byte, reads as "?". The untouched line keeps its
         // euro bytes on disk. Latin-1 bytes written are stored as UTF-8, for example CD as C3 8D.
         // The mark itself ends up on its own line.
         EXPECT_EQ(f.ReadText("name", ""), "\xE9?");
         f.WriteText("t\xE9", "\xCD\xE5\xF2");
         EXPECT_EQ(f.ReadText("T\xE9", ""), "\xCD\xE5\xF2");
       },
       "\xEF\xBB\xBF\r\nname = \xC3\xA9\xE2\x82\xAC\r\nt\xC3\xA9 = \xC3\x8D\xC3\xA5\xC3\xB2\r\n"},
  };
  // Each row gets a new TempWorkingDirectory, so the relative "f.dat" lands there. Opened is true
  // only when the file existed beforehand.
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkingDirectory dir;
    if (c.before) WriteFileBytes("f.dat", *c.before);
    PreferenceFile file("f.dat");
    EXPECT_EQ(file.Opened(), c.before.has_value());
    c.actions(file);
    file.Close();
    EXPECT_EQ(ReadFileBytes("f.dat"), c.after);
    // Nothing but the file itself is left in the directory (no temporary files).
    int count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++count;
    // Exactly one entry when a file is expected and none otherwise, so no temporary file survives
    // a write-back.
    EXPECT_EQ(count, c.after ? 1 : 0);
  }
}

// The Latin-1 mapping holds across a close and a reopen: "\xC3\xBF" on disk reads as FF, and an FF
// written reads back as FF.
TEST(PreferenceStoreTest, UnicodeFileReadsBackTheSameEntriesAfterWriting) {
  TempWorkingDirectory dir;
  WriteFileBytes("l.lng", "\xEF\xBB\xBF[MainWin]\r\nac1=\xC3\xBF x\r\n");
  {
    PreferenceFile file("l.lng");
    file.SelectGroup("mainwin");
    file.WriteText("ac2", "\xFF");
  }
  PreferenceFile file("l.lng");
  file.SelectGroup("MainWin");
  EXPECT_EQ(file.ReadText("ac1", ""), "\xFF x");
  EXPECT_EQ(file.ReadText("ac2", ""), "\xFF");
}

TEST(PreferenceStoreTest, FileIsWrittenBackWhenClosedOrAtTheEndOfItsScope) {
  TempWorkingDirectory dir;
  {
    PreferenceFile a("a.dat");
    a.WriteText("k", "1");
    // Never opened and never written, so it must not create "b.dat" when it goes out of scope.
    PreferenceFile b("b.dat");
    EXPECT_FALSE(b.Opened());
  }
  EXPECT_EQ(ReadFileBytes("a.dat"), "k = 1\r\n");
  EXPECT_FALSE(std::filesystem::exists("b.dat"));
  // Once closed, reads give the defaults and writes go nowhere.
  PreferenceFile a("a.dat");
  // After Close, the object neither reads nor writes, and a second Close writes nothing over "k =
  // 1".
  a.Close();
  a.WriteText("k", "2");
  EXPECT_EQ(a.ReadInteger("k", 3), 3);
  a.Close();
  EXPECT_EQ(ReadFileBytes("a.dat"), "k = 1\r\n");
}

// Another opener holds the file for writing: the store reads it, and its own writes are
// dropped at close instead of clobbering the other's work.
TEST(PreferenceStoreTest, FileHeldByAnotherOpenerIsReadAndNeverWritten) {
  TempWorkingDirectory dir;
  WriteFileBytes("setting.dat", "Level=7\r\n");
  const int holder = ::open("setting.dat", O_RDWR);
  // The descriptor stays open with an exclusive lock until the close below, so the store meets a
  // held file for its whole lifetime.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  {
    PreferenceFile file("setting.dat");
    EXPECT_TRUE(file.Opened());
    EXPECT_EQ(file.ReadInteger("Level", 0), 7);
    file.WriteText("Level", "8");
  }
  ::close(holder);
  EXPECT_EQ(ReadFileBytes("setting.dat"), "Level=7\r\n");

  // The same between two threads of this process: the second opener only reads.
  {
    PreferenceFile first("setting.dat");
    first.WriteText("Level", "9");
    // The first opener's hold counts within this process too. The second opener reads the old
    // "Level=7", because the 9 is not on disk until the first opener's scope ends, and its "Step"
    // is dropped.
    std::thread other([] {
      PreferenceFile second("setting.dat");
      EXPECT_TRUE(second.Opened());
      EXPECT_EQ(second.ReadInteger("Level", 0), 7);
      second.WriteText("Step", "1");
    });
    other.join();
  }
  EXPECT_EQ(ReadFileBytes("setting.dat"), "Level = 9\r\n");
}

TEST(PreferenceStoreTest, NameThatIsNoRegularFileGivesDefaultsAndStaysAsItIs) {
  TempWorkingDirectory dir;
  ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0);
  std::filesystem::create_directory("folder.dat");
  std::filesystem::create_symlink("/dev/zero", "zero.dat");
  for (const char* name : {"fifo.dat", "folder.dat", "zero.dat"}) {
    SCOPED_TRACE(name);
    // symlink_status looks at the link itself, so a link replaced by a regular file would show up
    // as a different type.
    const auto typeBefore = std::filesystem::symlink_status(name).type();
    {
      PreferenceFile file(name);  // a FIFO with no writer would block a plain open and read
      EXPECT_FALSE(file.Opened());
      EXPECT_EQ(file.ReadInteger("Level", 3), 3);
      file.WriteText("Level", "8");
    }
    EXPECT_EQ(std::filesystem::symlink_status(name).type(), typeBefore);
  }
}

// Two files open at once on two threads each answer from their own contents.
TEST(PreferenceStoreTest, FilesOpenAtTheSameTimeKeepTheirOwnKeys) {
  TempWorkingDirectory dir;
  WriteFileBytes("a.dat", "k=a\r\n");
  WriteFileBytes("b.dat", "k=b\r\n");
  PreferenceFile a("a.dat");
  std::thread other([] {
    PreferenceFile b("b.dat");
    EXPECT_EQ(b.ReadText("k", ""), "b");
  });
  other.join();
  EXPECT_EQ(a.ReadText("k", ""), "a");
}

// The write goes through the link into store/real.dat. The link stays a link, the mode stays 0640,
// and store/ holds one entry, so no temporary file is left beside the target.
TEST(PreferenceStoreTest, WriteBackKeepsPermissionsAndSymbolicLinks) {
  TempWorkingDirectory dir;
  std::filesystem::create_directory("store");
  WriteFileBytes("store/real.dat", "a=1\r\n");
  ::chmod("store/real.dat", 0640);
  std::filesystem::create_symlink("store/real.dat", "setting.dat");
  PreferenceFile("setting.dat").WriteText("a", "2");
  EXPECT_TRUE(std::filesystem::is_symlink("setting.dat"));
  EXPECT_EQ(ReadFileBytes("store/real.dat"), "a = 2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("store/real.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("store"), std::filesystem::directory_iterator()), 1);
}

// A write-back cut short at any step (full disk, failed flush, crash before the rename)
// leaves the old file byte for byte and no temporary file behind.
TEST(PreferenceStoreTest, InterruptedWriteBackLeavesTheOldFile) {
  const std::string original = "; mine\r\nLevel=12\r\nPID=$5DF\r\n";
  // FailingFileOps, passed as the second argument, makes the named step of the write-back fail.
  // The test then checks that the original bytes and the single directory entry remain.
  for (auto step : {FailingFileOps::Step::Write, FailingFileOps::Step::Sync, FailingFileOps::Step::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    TempWorkingDirectory dir;
    WriteFileBytes("setting.dat", original);
    FailingFileOps ops(step);
    PreferenceFile("setting.dat", &ops).WriteText("Level", "30");
    EXPECT_EQ(ReadFileBytes("setting.dat"), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
    // The next write-back works again.
    PreferenceFile("setting.dat").WriteText("Level", "31");
    EXPECT_EQ(ReadFileBytes("setting.dat"), "; mine\r\nLevel = 31\r\nPID = $5DF\r\n");
  }
}

// Leading blanks are skipped, a sign may come before "$" (hex) or "%" (binary), and digits are
// read until the first one that does not fit. So "%102" reads "10" as 2, and "0x1F" stops after
// the 0. A sign followed by a blank, or a prefix with no digits, gives 0. The result is 64-bit, so
// 4294967297 does not wrap.
TEST(NumberTextTest, TextToNumber) {
  const struct {
    const char* text;
    std::int64_t number;
  } cases[] = {
      {"12abc", 12},
      {"  \t-7", -7},
      {"+8", 8},
      {"$1F", 31},
      {"-$ff", -255},
      {"%101", 5},
      {"%102", 2},
      {"", 0},
      {"\xCD\xE5\xF2", 0},
      {"0x1F", 0},
      {"$", 0},
      {"- 5", 0},
      {" 12 ", 12},
      {"4294967297", 4294967297},
      {"-2147483649", -2147483649},
      {"9223372036854775807", 9223372036854775807},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToNumber(c.text), c.number) << c.text;
  // LowWord keeps the low 32 bits as a signed value: 2^32 + 1 gives 1, and $FFFFFFFF gives -1.
  EXPECT_EQ(LowWord(TextToNumber("4294967297")), 1);
  EXPECT_EQ(LowWord(TextToNumber("$FFFFFFFF")), -1);
}

TEST(NumberTextTest, NumberToText) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(-42), "-42");
  EXPECT_EQ(NumberToText(16711680), "16711680");
  EXPECT_EQ(NumberToText(INT64_MIN), "-9223372036854775808");
}

// ReadInteger knows no "$" or "%" prefix, so "$1F" and "%101" read 0. Values past 32 bits are
// clamped, not cut: 4294967297 gives 2147483647.
TEST(NumberTextTest, ReadIntegerFollowsTheCLibraryRule) {
  TempWorkingDirectory dir;
  WriteFileBytes("n.dat",
                 "a=12abc\r\nb=  -7\r\nc=$1F\r\nd=%101\r\ne=\r\nf=\xCD\xE5\xF2\r\ng=0x1F\r\n"
                 "h=4294967297\r\ni=-4294967297\r\nj=+3\r\n");
  // The object is const, so every read here goes through const members.
  const PreferenceFile file("n.dat");
  const struct {
    const char* key;
    std::int32_t value;
  } cases[] = {
      {"a", 12}, {"b", -7}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}, {"g", 0}, {"h", 2147483647}, {"i", -2147483647 - 1},
      {"j", 3}};
  for (const auto& c : cases) EXPECT_EQ(file.ReadInteger(c.key, 99), c.value) << c.key;
}

// Random files made of the format's significant characters: parsing never fails or hangs,
// and writing the entries and parsing them again gives the same entries.
TEST(PreferenceDocumentTest, SeededRandomFilesSurviveParseWriteParse) {
  // The bytes of the mark and of UTF-8 and Latin-1 letters are in the mix, and the fixed seed
  // makes every run draw the same files.
  const std::string alphabet = " \t\r\n;[]=abAB$%-01\xEF\xBB\xBF\xC3\xA9\xCD";
  std::mt19937 random(20261210);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 80, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    // Every seventh file starts with the mark, so the UTF-8 path is reached often.
    if (round % 7 == 0) bytes.insert(0, "\xEF\xBB\xBF");
    const PreferenceDocument first = PreferenceDocument::Parse(bytes);
    const PreferenceDocument second = PreferenceDocument::Parse(first.Serialize());
    ASSERT_EQ(second.Entries(), first.Entries()) << testing::PrintToString(bytes);
    ASSERT_EQ(second.Utf8(), first.Utf8());
    // Writing and reading through the document is just as stable.
    PreferenceDocument doc = first;
    // Every third round selects group "a", which may or may not exist in the file. Either way, "B"
    // must find the "b" just written.
    doc.SelectGroup(round % 3 == 0 ? "a" : "");
    doc.Write("b", "x");
    EXPECT_EQ(doc.Find("B"), std::optional<std::string>("x"));
  }
}

}  // namespace
}  // namespace glimmora

// The RTF reader against a table of small inputs: the text that comes out, paragraph by
// paragraph, and the formatting of chosen runs.
#include "ui/rtf_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <filesystem>
#include <string>

#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

// One offscreen application for the tests that fill a QTextDocument.
void EnsureGuiApplication() {
  // QGuiApplication keeps references to argc and argv for its whole life, so both live in static
  // storage rather than on this function's stack.
  static int argc = 1;
  static char name[] = "rtf_reader_test";
  static char* argv[] = {name, nullptr};
  // The platform is read when the application is constructed, so it is set before that line; later
  // calls set it again to no effect. The offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A function-local static is built on the first call only and lives until exit, so every test
  // calling this shares one application.
  static QGuiApplication app(argc, argv);
}

// One input and the plain text it must read as; the formatting of runs is checked separately
// below.
struct TextCase {
  const char* name;
  std::string rtf;
  QString text;  // paragraphs joined with '\n'
};

const TextCase kTextCases[] = {
    {"plain paragraphs", R"({\rtf1\ansi Hello\par World})", "Hello\nWorld"},
    {"control word delimiter space is eaten", R"({\rtf1 \b bold\b0  normal})", "bold normal"},
    {"Cyrillic bytes in Windows-1251", R"({\rtf1\ansi\ansicpg1251 \'e0\'c1\'ff})", QString::fromUtf8("аБя")},
    {"unicode with default skip of one", R"({\rtf1 \u1078?x})", QString::fromUtf8("жx")},
    {"unicode with skip count two", R"({\rtf1\uc2 \u1078\'e6\'e6y})", QString::fromUtf8("жy")},
    {"unicode with skip count zero", R"({\rtf1\uc0 \u1078 z})", QString::fromUtf8("жz")},
    {"negative unicode value", R"({\rtf1 \u-3913?})", QString(QChar(0xf0b7))},
    {"skip count is scoped to its group", R"({\rtf1 {\uc3 a}\u1078?b})", QString::fromUtf8("aжb")},
    {"font and colour tables are not shown",
     R"({\rtf1{\fonttbl{\f0\fswiss\fcharset204 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;}Text})",
     "Text"},
    {"ignorable destinations are skipped", R"({\rtf1 A{\*\generator Writer 1.0;}{\*\unknownthing {nested} x}B})", "AB"},
    {"metadata groups are skipped", R"({\rtf1{\info{\title T}{\author Me}}{\stylesheet{\s0 Normal;}}Body})", "Body"},
    {"nested groups keep their text", R"({\rtf1 a{b{c}d}e})", "abcde"},
    {"unknown control words are ignored", R"({\rtf1 \frobnicate42 x\zzz y})", "xy"},
    {"escaped characters", R"({\rtf1 \{a\}\\b})", "{a}\\b"},
    {"tab, line break and non-breaking space", R"({\rtf1 a\tab b\line c\~d})",
     QString("a\tb") + QChar(0x2028) + "c" + QChar(0xa0) + "d"},
    {"newlines in the source are not text", "{\\rtf1 ab\r\ncd\\\r\nef}", "abcd\nef"},
    {"unbalanced closing brace is ignored", R"({\rtf1 a}}b})", "ab"},
    {"missing closing braces keep the text", R"({\rtf1 a{\b b)", "ab"},
    {"truncated inside a control word", R"({\rtf1 text\pa)", "text"},
    {"truncated inside a hex byte", R"({\rtf1 text\'e)", "text"},
    {"truncated after a backslash", "{\\rtf1 text\\", "text"},
    {"binary data is skipped", "{\\rtf1 a\\bin3 {}\\b}", "ab"},
    {"not RTF is shown as plain Windows-1251 text", "line \xe0\r\nnext", QString::fromUtf8("line а\nnext")},
    {"empty input", "", ""},
    {"huge numbers do not overflow", R"({\rtf1 \fs99999999999999999999 a\u99999999999 ?b})",
     "a" + QString(QChar(0xffff)) + "b"},
    {"text after a brace ends the place of a destination", R"({\rtf1 {x\info y}{z\fonttbl w;}})", "xyzw;"},
    {"a stray metadata word hides nothing", R"({\rtf1 a\par \info b})", "a\nb"},
    {"hex escape takes only hex digits", R"({\rtf1 {a\'}b{c\'4g}})", "abcg"},
    {"fallback skips a control word as one character", R"({\rtf1 \u1078\par x})", QString::fromUtf8("жx")},
    {"fallback counts words, symbols and hex bytes alike", R"({\rtf1\uc3 \u1078 a\'e6\tab b\~c})",
     QString::fromUtf8("жb") + QChar(0xa0) + "c"},
    {"a group brace ends the fallback", R"({\rtf1\uc2 \u1078{a}{\u1078}b})", QString::fromUtf8("жaжb")},
    {"groups up to the depth cap keep their text",
     "{\\rtf1 a" + std::string(250, '{') + "deep" + std::string(250, '}') + "b}", "adeepb"},
    {"groups beyond the depth cap are skipped",
     "{\\rtf1 a" + std::string(300, '{') + "deep\\par" + std::string(300, '}') + "b}", "ab"},
};

// Each TextCase becomes its own test, named by the generator below.
class RtfText : public testing::TestWithParam<TextCase> {};

// PlainText joins paragraphs with '\n', the same way the cases' expected text is written.
TEST_P(RtfText, GivesTheText) { EXPECT_EQ(ReadRtf(GetParam().rtf).PlainText(), GetParam().text); }

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "empty input" becomes "empty_input".
INSTANTIATE_TEST_SUITE_P(Inputs, RtfText, testing::ValuesIn(kTextCases), [](const auto& info) {
  std::string name = info.param.name;
  // The cast to unsigned char keeps isalnum defined for bytes above 127.
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// A new run starts at each change of format, giving the five runs B, I, U, S and P. \fs counts
// half-points, so \fs36 is 18 points; \plain returns every attribute to the default RtfCharFormat.
TEST(RtfFormat, BoldItalicUnderlineAndSize) {
  const RtfDocument doc = ReadRtf(R"({\rtf1 \b B\b0 \i I\i0 \ul U\ulnone \fs36 S\plain P})");
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  const auto& runs = doc.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "B");
  EXPECT_TRUE(runs[0].format.bold);
  EXPECT_TRUE(runs[1].format.italic && !runs[1].format.bold);
  EXPECT_TRUE(runs[2].format.underline && !runs[2].format.italic);
  EXPECT_EQ(runs[3].format.halfPoints, 36);
  EXPECT_FALSE(runs[3].format.underline);
  EXPECT_EQ(runs[4].format, RtfCharFormat{});
}

// The colour table opens with an empty entry, so \cf1 is red and \cf2 is navy. "auto" and "bad"
// both have the default colour, so they join into one run.
TEST(RtfFormat, ColoursFontsAndGroupScope) {
  const RtfDocument doc = ReadRtf(
      R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fmodern Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
      R"(\f1\cf1 red{\cf2\b blue}red\cf0 auto\cf9 bad})");
  // at(0) throws rather than reading past the end if no paragraph was read.
  const auto& runs = doc.paragraphs.at(0).runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].format.colour, 0xff0000u);
  EXPECT_EQ(runs[0].format.font, "Courier New");
  EXPECT_EQ(runs[1].text, "blue");
  EXPECT_EQ(runs[1].format.colour, 0x000080u);
  EXPECT_TRUE(runs[1].format.bold);
  EXPECT_EQ(runs[2].text, "red");  // the group's formatting ended with it
  EXPECT_FALSE(runs[2].format.bold);
  EXPECT_EQ(runs[3].text, "autobad");  // \cf0 and an index outside the table: default colour
  EXPECT_FALSE(runs[3].format.colour);
}

// An alignment carries over to the following paragraphs until \pard resets it to left.
TEST(RtfFormat, ParagraphAlignmentAndPard) {
  const RtfDocument doc = ReadRtf(R"({\rtf1\qc Title\par\pard Left\par\qr Right\par\qj Just})");
  ASSERT_EQ(doc.paragraphs.size(), 4u);
  EXPECT_EQ(doc.paragraphs[0].alignment, RtfAlignment::Centre);
  EXPECT_EQ(doc.paragraphs[1].alignment, RtfAlignment::Left);
  EXPECT_EQ(doc.paragraphs[2].alignment, RtfAlignment::Right);
  EXPECT_EQ(doc.paragraphs[3].alignment, RtfAlignment::Justify);
}

// QTextDocument fonts need a GUI application, hence the call first.
TEST(RtfFormat, FillsATextDocument) {
  EnsureGuiApplication();
  QTextDocument document;
  FillTextDocument(ReadRtf(R"({\rtf1{\colortbl;\red0\green128\blue0;}\qc\b\cf1 Head\par\pard\b0 body})"), document);
  EXPECT_EQ(document.toPlainText(), "Head\nbody");
  QTextCursor cursor(&document);
  // A cursor reports the format of the character just before it, so one step forward reads the
  // format of "H".
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 128, 0));
  // The mask drops any vertical alignment flags before comparing.
  EXPECT_EQ(cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  cursor.movePosition(QTextCursor::NextBlock);
  // NextBlock lands at the start of "body", so one more step is needed to read its first
  // character.
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
}

// 100,000 runs in one paragraph: inserted one by one with a layout update each, this takes
// minutes (past the test's time limit); as one edit it takes a fraction of a second.
TEST(RtfFormat, FillsAParagraphOfManyRuns) {
  // Each iteration adds a bold "a" and a plain "b", two runs, so 50000 iterations give 100000
  // runs.
  EnsureGuiApplication();
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 50000; ++i) rtf += "\\b a\\b0 b";
  rtf += "}";
  const RtfDocument doc = ReadRtf(rtf);
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  EXPECT_EQ(doc.paragraphs[0].runs.size(), 100000u);
  QTextDocument document;
  FillTextDocument(doc, document);
  EXPECT_EQ(document.blockCount(), 1);
  // 100000 characters of text plus one for the block's end.
  EXPECT_EQ(document.characterCount(), 100001);  // the text and the paragraph end
  QTextCursor cursor(&document);
  // The last "a" sits at index 99998, so position 99999 reads its bold format.
  cursor.setPosition(99999);  // after the last "a"
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST(RtfFile, ReadsAtMostTheCapOfARegularFile) {
  TempWorkingDirectory dir;
  // The file is 100 bytes over the cap, and only the first kMaxRtfFileSize bytes come back.
  const std::string big(kMaxRtfFileSize + 100, 'x');
  WriteFileBytes("big.rtf", big);
  EXPECT_EQ(ReadRtfFile("big.rtf"), big.substr(0, kMaxRtfFileSize));
  WriteFileBytes("small.rtf", "{\\rtf1 a}");
  EXPECT_EQ(ReadRtfFile("small.rtf"), "{\\rtf1 a}");
}

// None of these is read, and none blocks: a FIFO without a writer would block its open, a
// device like /dev/zero never ends.
TEST(RtfFile, OtherFilesGiveNothing) {
  TempWorkingDirectory dir;
  // The FIFO is opened by no one else, so a reader that opened it would block.
  ASSERT_EQ(::mkfifo("fifo.rtf", 0600), 0);
  std::filesystem::create_directory("folder.rtf");
  for (const char* path : {"fifo.rtf", "/dev/zero", "folder.rtf", "missing.rtf"}) {
    // Streaming the path names the one that failed.
    EXPECT_EQ(ReadRtfFile(path), "") << path;
  }
}

}  // namespace
}  // namespace glimmora

#include "ui/rtf_reader.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/codepage.h"
#include "core/regular_file.h"

namespace glimmora {

namespace {

// Groups nested deeper than this are skipped whole: their text is not shown and each costs
// nothing to keep.
constexpr size_t kMaxGroupDepth = 256;

// Groups whose text is never shown (besides every group that starts with \*).
constexpr std::array kSkippedDestinations = {
    "stylesheet",        "info",      "pict",      "object",       "header",    "headerl",
    "headerr",           "headerf",   "footer",    "footerl",      "footerr",   "footerf",
    "footnote",          "listtable", "revtbl",    "rsidtbl",      "xmlnstbl",  "filetbl",
    "listoverridetable", "generator", "themedata", "latentstyles", "datastore", "colorschememapping",
    "fldinst",           "bkmkstart", "bkmkend",
};

// Where a group's text goes. A nested group inherits it with the copied state, so everything
// inside a Skip group is dropped.
enum class Destination { Text, FontTable, ColourTable, Skip };

// Pushed on '{' and popped on '}'. Alignment, the tables and the fallback count are not part of
// it, so they outlive the group.
struct GroupState {
  Destination destination = Destination::Text;
  RtfCharFormat format;
  int fontIndex = 0;    // \fN inside the font table: the entry being read
  int unicodeSkip = 1;  // \ucN: fallback characters after each \uN
};

// A component of -1 was not given. When all three are -1 at ';', the entry is empty and stands for
// the viewer's colour.
struct ColourEntry {
  int red = -1, green = -1, blue = -1;
};

// The Unicode character of each Windows-1251 byte.
const std::array<char16_t, 256>& Cp1251Table() {
  // Built once, on first use, by converting each single byte. A byte whose conversion yields no
  // text maps to '?'.
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const QString s = QString::fromUtf8(Utf8FromCp1251(std::string_view(&byte, 1)));
      t[b] = s.isEmpty() ? u'?' : s.at(0).unicode();
    }
    return t;
  }();
  return table;
}

bool IsSkipped(std::string_view word) {
  return std::any_of(kSkippedDestinations.begin(), kSkippedDestinations.end(),
                     [word](const char* d) { return word == d; });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  // Bare CR and LF are formatting only in RTF. Any other plain byte clears pendingDestination_, so
  // a word after text is never taken as a destination. Read moves document_ out, so it is meant to
  // be called once.
  RtfDocument Read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          OpenGroup();
          break;
        case '}':
          CloseGroup();
          break;
        case '\\':
          ControlSequence();
          break;
        case '\r':
        case '\n':
          break;
        default:
          pendingDestination_ = false;
          Byte(static_cast<unsigned char>(c));
          break;
      }
    }
    // Keeps a last paragraph only if it has text, so input ending in \par gains no empty
    // paragraph.
    EndParagraph(true);
    return std::move(document_);
  }

 private:
  void OpenGroup() {
    skipCount_ = 0;  // a group brace ends a \uN fallback
    // Past the depth limit nothing is pushed, only counted, so the matching '}' must not pop.
    // Every output path checks hiddenDepth_.
    if (stack_.size() >= kMaxGroupDepth) {
      ++hiddenDepth_;
      return;
    }
    stack_.push_back(state_);
    pendingDestination_ = true;
  }

  void CloseGroup() {
    skipCount_ = 0;
    if (hiddenDepth_ > 0) {
      --hiddenDepth_;
      return;
    }
    if (stack_.empty()) return;  // an unbalanced '}' is ignored
    // A font entry that lacks its closing ';' is stored when its group closes, under the inner
    // group's \fN.
    if (state_.destination == Destination::FontTable && !fontName_.isEmpty()) StoreFont();
    state_ = stack_.back();
    stack_.pop_back();
    pendingDestination_ = false;
  }

  void ControlSequence() {
    if (pos_ >= in_.size()) return;  // truncated after the backslash
    const char c = in_[pos_];
    // A letter means a control word. pos_ is left on that letter for ControlWord to read.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      ControlWord();
      return;
    }
    ++pos_;
    const bool first = pendingDestination_;
    pendingDestination_ = false;
    // With fewer than two hex digits no byte is produced. The escape still uses up one pending
    // fallback character.
    if (c == '\'') {
      // Only hex digits belong to the escape; anything else is read as usual.
      int value = 0;
      int digits = 0;
      while (digits < 2 && pos_ < in_.size() && HexDigit(in_[pos_]) >= 0) {
        value = value * 16 + HexDigit(in_[pos_++]);
        ++digits;
      }
      if (digits == 2) {
        Byte(static_cast<unsigned char>(value));
      } else if (skipCount_ > 0) {
        --skipCount_;
      }
      return;
    }
    if (skipCount_ > 0) {  // a control symbol is one fallback character
      --skipCount_;
      return;
    }
    switch (c) {
      case '*':
        // \* marks an ignorable destination only as the first item of a group, as in {\*\foo ...}.
        if (first) state_.destination = Destination::Skip;
        return;
      case '\\':
      case '{':
      case '}':
        Byte(static_cast<unsigned char>(c));
        return;
      case '~':
        Unicode(0x00a0);
        return;
      case '_':
        Unicode(0x2011);
        return;
      case '\r':
      case '\n':
        Paragraph();
        return;
      case '\t':
        Unicode('\t');
        return;
      default:  // \- optional hyphen, \| and others: nothing to show
        return;
    }
  }

  void ControlWord() {
    const size_t start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasValue = false;
    long long value = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      hasValue = true;
      // The value is capped at INT_MAX as it is read, so the int cast below cannot overflow. For
      // example, \fs99999999999 gives INT_MAX and a leading '-' gives -INT_MAX.
      value = std::min<long long>(value * 10 + (in_[pos_] - '0'), INT_MAX);
      ++pos_;
    }
    if (negative) value = -value;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiting space belongs to the word
    const bool first = pendingDestination_;
    pendingDestination_ = false;
    // \binN jumps over N raw bytes even while fallback characters are pending, so braces and
    // backslashes in binary data are never parsed. A negative N skips nothing.
    if (word == "bin") {  // binary data: skipped whole
      pos_ = std::min(in_.size(), pos_ + static_cast<size_t>(std::max<long long>(0, value)));
    } else if (skipCount_ == 0) {
      Word(word, hasValue, static_cast<int>(value), first);
      return;
    }
    if (skipCount_ > 0) --skipCount_;  // a control word is one fallback character
  }

  void Word(std::string_view w, bool hasValue, int value, bool firstInGroup) {
    // Destination words are honoured only directly after '{'. Elsewhere fonttbl, colortbl and the
    // skipped names are ignored.
    if (state_.destination == Destination::Skip || hiddenDepth_ > 0) return;
    if (firstInGroup && w == "fonttbl") {
      state_.destination = Destination::FontTable;
      return;
    }
    if (firstInGroup && w == "colortbl") {
      state_.destination = Destination::ColourTable;
      colourEntry_ = {};
      return;
    }
    if (firstInGroup && IsSkipped(w)) {
      state_.destination = Destination::Skip;
      return;
    }
    if (state_.destination == Destination::FontTable) {
      if (w == "f") state_.fontIndex = value;
      return;
    }
    if (state_.destination == Destination::ColourTable) {
      if (w == "red") colourEntry_.red = value;
      if (w == "green") colourEntry_.green = value;
      if (w == "blue") colourEntry_.blue = value;
      return;
    }
    RtfCharFormat& f = state_.format;
    // A word without a number or with a non-zero number switches on: \b and \b1 set bold, \b0
    // clears it.
    const bool on = !hasValue || value != 0;
    if (w == "par") {
      Paragraph();
    } else if (w == "line") {
      Unicode(0x2028);  // line break inside the paragraph
    } else if (w == "tab") {
      Unicode('\t');
    } else if (w == "u") {
      Unicode(static_cast<char16_t>(value < 0 ? value + 65536 : value));
      skipCount_ = state_.unicodeSkip;
    } else if (w == "uc") {
      state_.unicodeSkip = std::max(0, value);
    } else if (w == "b") {
      f.bold = on;
    } else if (w == "i") {
      f.italic = on;
    } else if (w == "ul") {
      f.underline = on;
    } else if (w == "ulnone") {
      f.underline = false;
    } else if (w == "fs") {
      // \fs with no number or with zero falls back to 24 half points, which is 12 pt.
      f.halfPoints = hasValue && value > 0 ? value : 24;
    } else if (w == "cf") {
      // \cf0 and indices past the table give no colour, so the viewer's colour applies. Entry 0 is
      // never used even when it is defined.
      f.colour = value > 0 && value < static_cast<int>(colours_.size()) ? colours_[value] : std::nullopt;
    } else if (w == "f") {
      const auto it = fonts_.find(value);
      // A font number not in the table clears the family rather than keeping the previous one.
      f.font = it == fonts_.end() ? QString() : it->second;
    } else if (w == "plain") {
      f = RtfCharFormat{};
    } else if (w == "pard") {
      // \pard resets only the alignment, not the character format. alignment_ is read when a
      // paragraph ends, so the last alignment set before \par is the one that applies.
      alignment_ = RtfAlignment::Left;
    } else if (w == "ql") {
      alignment_ = RtfAlignment::Left;
    } else if (w == "qc") {
      alignment_ = RtfAlignment::Centre;
    } else if (w == "qr") {
      alignment_ = RtfAlignment::Right;
    } else if (w == "qj") {
      alignment_ = RtfAlignment::Justify;
    } else if (w == "emdash") {
      Unicode(0x2014);
    } else if (w == "endash") {
      Unicode(0x2013);
    } else if (w == "bullet") {
      Unicode(0x2022);
    } else if (w == "lquote") {
      Unicode(0x2018);
    } else if (w == "rquote") {
      Unicode(0x2019);
    } else if (w == "ldblquote") {
      Unicode(0x201c);
    } else if (w == "rdblquote") {
      Unicode(0x201d);
    }
  }

  // A byte of text (plain or \'hh): a fallback character being skipped, a table entry's
  // text, or a Windows-1251 character of the document.
  void Byte(unsigned char b) {
    if (skipCount_ > 0) {
      --skipCount_;
      return;
    }
    Character(b);
  }

  void Character(unsigned char b) {
    if (hiddenDepth_ > 0) return;
    switch (state_.destination) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        // ';' ends a font name. Every other byte, spaces included, is added to the name and
        // trimmed later.
        if (b == ';') {
          StoreFont();
        } else {
          fontName_.append(QChar(Cp1251Table()[b]));
        }
        return;
      case Destination::ColourTable:
        if (b == ';') {
          // For example, \red255\green0\blue0; adds 0xFF0000. A bare ';' adds an empty entry. A
          // component that is not given becomes 0 through the clamp.
          if (colourEntry_.red < 0 && colourEntry_.green < 0 && colourEntry_.blue < 0) {
            colours_.push_back(std::nullopt);
          } else {
            const auto part = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
            colours_.push_back(part(colourEntry_.red) << 16 | part(colourEntry_.green) << 8 | part(colourEntry_.blue));
          }
          colourEntry_ = {};
        }
        return;
      case Destination::Text:
        Unicode(Cp1251Table()[b]);
        return;
    }
  }

  void StoreFont() {
    // emplace never replaces, so for a repeated font number the first name is kept.
    fonts_.emplace(state_.fontIndex, fontName_.trimmed());  // the first entry of a number counts
    fontName_.clear();
  }

  void Unicode(char16_t c) {
    if (state_.destination != Destination::Text || hiddenDepth_ > 0) return;
    std::vector<RtfRun>& runs = paragraph_.runs;
    // Consecutive characters with an equal format share one run. Any change in format starts a new
    // run.
    if (runs.empty() || !(runs.back().format == state_.format)) runs.push_back({QString(), state_.format});
    runs.back().text.append(QChar(c));
  }

  void Paragraph() {
    // \par inside a table or a skipped group ends no paragraph.
    if (state_.destination != Destination::Text || hiddenDepth_ > 0) return;
    EndParagraph(false);
  }

  void EndParagraph(bool atEnd) {
    if (atEnd && paragraph_.runs.empty()) return;
    paragraph_.alignment = alignment_;
    document_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  std::string_view in_;
  size_t pos_ = 0;
  GroupState state_;
  std::vector<GroupState> stack_;
  size_t hiddenDepth_ = 0;           // groups open beyond kMaxGroupDepth
  bool pendingDestination_ = false;  // directly after '{': the next word may name a destination
  int skipCount_ = 0;                // fallback characters still to skip after \uN
  RtfAlignment alignment_ = RtfAlignment::Left;
  std::unordered_map<int, QString> fonts_;
  QString fontName_;
  std::vector<std::optional<std::uint32_t>> colours_;
  ColourEntry colourEntry_;
  RtfParagraph paragraph_;
  RtfDocument document_;
};

// Every LF ends a paragraph and CR is dropped. For example, "a\r\n\nb" gives the paragraphs "a",
// "" and "b". A trailing LF adds no empty paragraph because the last text is empty.
RtfDocument ReadPlainText(std::string_view bytes) {
  RtfDocument document;
  RtfParagraph paragraph;
  QString text;
  for (const char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!text.isEmpty()) paragraph.runs.push_back({text, {}});
      document.paragraphs.push_back(std::move(paragraph));
      paragraph = {};
      text.clear();
      continue;
    }
    text.append(QChar(Cp1251Table()[static_cast<unsigned char>(c)]));
  }
  if (!text.isEmpty()) paragraph.runs.push_back({text, {}});
  if (!paragraph.runs.empty()) document.paragraphs.push_back(std::move(paragraph));
  return document;
}

Qt::Alignment QtAlignment(RtfAlignment a) {
  switch (a) {
    case RtfAlignment::Centre:
      return Qt::AlignHCenter;
    case RtfAlignment::Right:
      return Qt::AlignRight;
    case RtfAlignment::Justify:
      return Qt::AlignJustify;
    case RtfAlignment::Left:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

QString RtfParagraph::Text() const {
  QString text;
  for (const RtfRun& run : runs) text += run.text;
  return text;
}

QString RtfDocument::PlainText() const {
  QStringList lines;
  for (const RtfParagraph& p : paragraphs) lines << p.Text();
  return lines.join(u'\n');
}

// Bytes past kMaxRtfFileSize are cut off, which the reader handles as a truncated file.
std::string ReadRtfFile(const std::string& path) { return ReadRegularFile(path, kMaxRtfFileSize).bytes; }

RtfDocument ReadRtf(std::string_view bytes) {
  constexpr std::string_view kMagic = "{\\rtf";
  // The check is an exact, case-sensitive prefix match. Shorter input also falls through to plain
  // text.
  if (bytes.substr(0, kMagic.size()) != kMagic) return ReadPlainText(bytes);
  return Reader(bytes).Read();
}

void FillTextDocument(const RtfDocument& rtf, QTextDocument& document) {
  // After clear() the document still has one empty block. The first paragraph formats that block
  // and each later one inserts a new block.
  document.clear();
  QTextCursor cursor(&document);
  // One edit block for the whole text: without it every insertion updates the layout, which
  // grows with the square of the number of runs.
  cursor.beginEditBlock();
  bool first = true;
  for (const RtfParagraph& paragraph : rtf.paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(QtAlignment(paragraph.alignment));
    if (first) {
      cursor.setBlockFormat(block);
      first = false;
    } else {
      cursor.insertBlock(block);
    }
    for (const RtfRun& run : paragraph.runs) {
      QTextCharFormat format;
      // Weight, italic and underline are always set explicitly, so a run never inherits them from
      // the run before it.
      format.setFontWeight(run.format.bold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(run.format.italic);
      format.setFontUnderline(run.format.underline);
      // Half points are halved: the default 24 gives 12 pt.
      format.setFontPointSize(run.format.halfPoints / 2.0);
      if (run.format.colour) format.setForeground(QColor::fromRgb(*run.format.colour));
      if (!run.format.font.isEmpty()) format.setFontFamilies({run.format.font});
      cursor.insertText(run.text, format);
    }
  }
  cursor.endEditBlock();
}

}  // namespace glimmora

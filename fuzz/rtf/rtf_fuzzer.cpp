// The information-text reader on any bytes: it never fails, and what it gives is well formed
// (no empty run, neighbouring runs of one paragraph differ in format).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const glimmora::RtfDocument document = glimmora::ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const glimmora::RtfParagraph& paragraph : document.paragraphs) {
    for (std::size_t i = 0; i < paragraph.runs.size(); ++i) {
      if (paragraph.runs[i].text.isEmpty()) std::abort();
      if (i > 0 && paragraph.runs[i].format == paragraph.runs[i - 1].format) std::abort();
    }
  }
  return 0;
}

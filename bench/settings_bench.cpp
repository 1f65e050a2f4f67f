// setting.dat: opening, reading all 45 keys and closing; and a write-back of the 45 keys
// (temporary file, flush, rename). Run in a temporary working directory.
#include <benchmark/benchmark.h>

#include <string>

#include "core/number_text.h"
#include "settings/preference_store.h"
#include "settings/setting_keys.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

// Builds 45 keys with CRLF line ends: 6 header keys, 18 numbered "fr" keys, 2 LED keys, 18
// numbered "OUT" keys and Invert; each numbered key holds its own index.
std::string SettingsFile() {
  std::string text =
      "X_form = 120\r\nY_form = 80\r\nPID = $5DF\r\nVID = $16C0\r\nPreset = party\r\nLanguage = English\r\n";
  for (int k = 1; k <= 18; ++k) text += NumberedKey("fr", k) + " = " + NumberToText(k) + "\r\n";
  text += "KEY_LED = 1\r\nLPT_LED = 0\r\n";
  for (int k = 1; k <= 18; ++k) text += NumberedKey("OUT", k) + " = " + NumberToText(k) + "\r\n";
  text += "Invert = 0\r\n";
  return text;
}

void ReadAllKeys(benchmark::State& state) {
  TempWorkingDirectory dir;
  WriteFileBytes(std::string(kSettingsFile), SettingsFile());
  // The file is opened inside the loop, so every pass times its opening, all reads and its closing
  // when it leaves scope.
  for (auto _ : state) {
    const PreferenceFile file(kSettingsFile);
    std::int64_t sum =
        ReadNumber(file, "X_form") + ReadNumber(file, "Y_form") + ReadNumber(file, "PID") + ReadNumber(file, "VID");
    // The two text keys add their lengths, so every key feeds the sum that DoNotOptimize keeps the
    // reads alive through.
    sum += static_cast<std::int64_t>(file.ReadText("Preset", "").size() + file.ReadText("Language", "").size());
    for (int k = 1; k <= 18; ++k) sum += ReadNumber(file, NumberedKey("fr", k));
    sum += ReadNumber(file, "KEY_LED") + ReadNumber(file, "LPT_LED");
    for (int k = 1; k <= 18; ++k) sum += ReadNumber(file, NumberedKey("OUT", k));
    sum += ReadNumber(file, "Invert");
    benchmark::DoNotOptimize(sum);
  }
}
// Ten repetitions, with only the aggregates across them reported.
BENCHMARK(ReadAllKeys)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void WriteBack(benchmark::State& state) {
  TempWorkingDirectory dir;
  WriteFileBytes(std::string(kSettingsFile), SettingsFile());
  int value = 0;
  for (auto _ : state) {
    PreferenceFile file(kSettingsFile);
    // `++value & 1` writes 1, 0, 1, ..., so each pass changes Invert; the first write turns the
    // file's 0 into 1.
    WriteNumber(file, "Invert", ++value & 1);
  }
}
BENCHMARK(WriteBack)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimmora

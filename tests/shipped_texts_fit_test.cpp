// Every shipped language's texts in the main window on Qt's offscreen platform: each item of
// every drop-down list is shown whole in the opened list, a closed list too narrow for its
// item cuts it with "…" and gives it whole in the tooltip, the maker's name fits its label, and
// the expand button has its tooltip.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <filesystem>
#include <string>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/control_table.h"
#include "core/process_state.h"
#include "engine/effects.h"
#include "core/light_modes.h"
#include "settings/language.h"
#include "settings/presets.h"
#include "tests/support/temp_directory.h"
#include "ui/list_box_widget.h"
#include "ui/main_window.h"

namespace glimmora {
namespace {

// Creates one QApplication per process on the offscreen platform; the variable is set before the
// first construction, and later calls return the same instance. argc and argv are static because
// QApplication needs them to stay valid.
QApplication& App() {
  static int argc = 1;
  static char name[] = "shipped_texts_fit_test";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The window as start-up fills it from the shipped files, in `language` ("" built in).
struct ShippedWindow {
  // Copies every shipped data file into the temporary working directory, fills the mode and pin
  // lists with items, then fills presets, languages and effects and applies the language file
  // before showing the window at its expanded size.
  explicit ShippedWindow(const std::string& language) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GLIMMORA_SOURCE_DIR) + "/data")) {
      std::filesystem::copy_file(entry.path(), entry.path().filename());
    }
    for (int i = 0; i < kLightModeCount; ++i) store.AddItem(ModeCombo, "");
    for (int pin = 1; pin <= kChannelCount; ++pin) {
      store.AddItem(PinComboId(pin), "");
      for (int n = 1; n <= kChannelCount; ++n) store.AddItem(PinComboId(pin), std::to_string(n));
    }
    state.ProgramDirectory = dir.Path();
    state.LanguageName = language;
    FillPresetCombo(state, store);
    FillLanguageCombo(state, store);
    ListEffects(state, store);
    ApplyLanguage(store, texts, language + ".lng");
    window.SetClientSize(kClientWidthExpanded, kClientHeight);
    window.show();
    QApplication::processEvents();
  }

  QApplication& app = App();  // before the first widget
  TempWorkingDirectory dir;
  ProcessState state;
  ControlStore store;
  LanguageTexts texts;
  // Built as a member before the constructor body runs, so the window already exists when the
  // store is filled; its event callback ignores every event.
  MainWindow window{store, [](const Event&) {}};
};

TEST(ShippedTextsFit, EveryListItemOfEveryLanguageIsReadableWhole) {
  // The empty name stands for the built-in language, and each .lng file in data adds one language
  // named by its stem.
  std::vector<std::string> languages = {""};
  for (const auto& entry : std::filesystem::directory_iterator(std::string(GLIMMORA_SOURCE_DIR) + "/data")) {
    if (entry.path().extension() == ".lng") languages.push_back(entry.path().stem().string());
  }
  ASSERT_GE(languages.size(), 5u) << "the built-in language and four language files";
  for (const std::string& language : languages) {
    SCOPED_TRACE("language '" + language + "'");
    ShippedWindow shipped(language);
    ASSERT_GT(shipped.store.ItemCount(EffectCombo), 1);
    for (const ControlRow& row : MainWindowControls()) {
      if (row.kind != ControlKind::DropDownList) continue;
      SCOPED_TRACE(row.name);
      auto* list = static_cast<ListBoxWidget*>(shipped.window.Control(row.id));
      // With the popup open, the viewport width must cover every item's size hint, so no item is
      // cut in the opened list.
      list->showPopup();
      QApplication::processEvents();
      const int room = list->view()->viewport()->width();
      for (int i = 0; i < list->count(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        EXPECT_GE(room, list->view()->sizeHintForIndex(index).width()) << list->itemText(i).toStdString();
      }
      list->hidePopup();
      // Each item is selected through the store and applied in turn; the shown text must fit
      // TextRoom, and a shortened text must end with the ellipsis and come with a tooltip that
      // starts with the whole item followed by a newline.
      for (int i = 0; i < list->count(); ++i) {
        shipped.store.SetState(row.id, i);
        shipped.window.ApplyStoreChanges();
        const QString whole = list->itemText(i);
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->ShownText()), list->TextRoom()) << whole.toStdString();
        if (list->ShownText() == whole) continue;
        EXPECT_TRUE(list->ShownText().endsWith(QChar(0x2026))) << whole.toStdString();
        EXPECT_TRUE(list->ShownToolTip().startsWith(whole + QLatin1Char('\n'))) << whole.toStdString();
      }
    }
    const auto* maker = static_cast<QLabel*>(shipped.window.Control(MakerLabel));
    EXPECT_EQ(maker->text(), QStringLiteral("Vestrel Studio 2012"));
    // The label's right edge, its x plus its text width, must stay inside the expanded client
    // width.
    EXPECT_LE(maker->x() + maker->fontMetrics().horizontalAdvance(maker->text()), kClientWidthExpanded);
    EXPECT_EQ(shipped.window.width(), kClientWidthExpanded) << "the window keeps its size";
    EXPECT_FALSE(shipped.window.Control(ExpandButton)->toolTip().isEmpty()) << "the \"<     >\" button says what it does";
  }
}

}  // namespace
}  // namespace glimmora

/*
 * Fills a Qt sub-menu with checkable, mutually exclusive sound source items and rebuilds them each
 * time it opens, reading the list and the current choice from the supplier given to Connect. Two
 * fixed items come first, then a separator, then the listed sources, with the current one checked.
 * Choosing an item passes its source name to the chosen callback. SetText turns Windows-1251 texts
 * into UTF-8 and rebuilds the items at once.
 */
#include "ui/sound_source_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <vector>

#include "core/codepage.h"
#include "core/language_keys.h"
#include "core/sound_sources.h"

namespace glimmora {

SoundSourceMenu::SoundSourceMenu(QMenu& menu)
    : menu_(menu),
      playedText_(BuiltInTextUtf8(kTextSourcePlayed)),
      inputText_(BuiltInTextUtf8(kTextSourceDefaultInput)) {
  menu_.setTitle(QString::fromUtf8(BuiltInTextUtf8(kTextSoundSource)));
  menu_.menuAction()->setObjectName(kSoundSourceMenuKeys[0]);
  // menu_ is the connection's context, so the refresh stops when the menu is destroyed.
  QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { Fill(); });
  // Before Connect there is no supplier, so only the two fixed items appear, with the played sound
  // checked.
  Fill();
}

void SoundSourceMenu::Connect(std::function<SoundSources*()> sources, std::function<void(const std::string&)> chosen) {
  sources_ = std::move(sources);
  chosen_ = std::move(chosen);
}

void SoundSourceMenu::SetText(std::string_view key, std::string_view text) {
  const std::string utf8 = Utf8FromCp1251(text);
  if (key == kSoundSourceMenuKeys[0]) {
    menu_.setTitle(QString::fromStdString(utf8));
  } else if (key == kSoundSourceMenuKeys[1]) {
    playedText_ = utf8;
    Fill();
  } else if (key == kSoundSourceMenuKeys[2]) {
    inputText_ = utf8;
    Fill();
  }
}

void SoundSourceMenu::Fill() {
  SoundSources* sources = sources_ ? sources_() : nullptr;
  // With no supplier or a null SoundSources, the played sound counts as chosen and the list is
  // empty.
  const std::string current = sources ? sources->Source() : std::string(kPlayedSound);
  const std::vector<SoundSourceEntry> listed = sources ? sources->Sources() : std::vector<SoundSourceEntry>{};

  menu_.clear();
  // clear() takes out the actions but not the groups parented to the menu, so without this one
  // group would pile up per opening.
  for (QActionGroup* old : menu_.findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  auto* group = new QActionGroup(&menu_);
  const auto add = [&](const std::string& text, const std::string& name) {
    QAction* action = menu_.addAction(QString::fromStdString(text));
    action->setCheckable(true);
    action->setChecked(name == current);
    action->setActionGroup(group);
    // name is captured by value because the strings passed to add are temporaries.
    QObject::connect(action, &QAction::triggered, &menu_, [this, name] {
      if (chosen_) chosen_(name);
    });
  };
  add(playedText_, std::string(kPlayedSound));
  add(inputText_, std::string(kDefaultInput));
  menu_.addSeparator();
  bool currentListed = current == kPlayedSound || current == kDefaultInput;
  for (const SoundSourceEntry& source : listed) {
    // The label falls back to the name when the description is empty, but the callback always gets
    // the name.
    add(source.description.empty() ? source.name : source.description, source.name);
    currentListed = currentListed || source.name == current;
  }
  // A chosen source missing from both the fixed items and the list still shows, labelled and
  // reported by its raw name.
  if (!currentListed) add(current, current);
}

}  // namespace glimmora

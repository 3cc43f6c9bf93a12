// The update message form.
#include "ui/update_message_screen.h"

#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>

#include "generation/generate.h"
#include "platform/errors.h"
#include "ui/latin1.h"
#include "ui/quake_ascii_chart_screen.h"

namespace vorka::ui {
namespace {

// This and kNoScroll match the order in which the options are added below, counted from 1.
constexpr int kContinuousDirection = 2;  // "Right to Left (Continuous)" scrolls lines out itself
constexpr int kNoScroll = 1;
constexpr int kPreviewTop = 124;       // the preview strip lies below the form's own controls
constexpr int kPreviewCellPixels = 8;  // the game's glyphs at their own size
constexpr int kChatColumns = 35;       // the widest chat line a banner takes

QString requestName(UpdateRequest request) {
  switch (request) {
    case UpdateRequest::kAdd:
      return QStringLiteral("ADD");
    case UpdateRequest::kEdit:
      return QStringLiteral("EDIT");
    case UpdateRequest::kDelete:
      return QStringLiteral("DELETE");
    case UpdateRequest::kDuplicate:
      return QStringLiteral("DUPLICATE");
  }
  return {};
}

// The validator is a child of the entry, so Qt deletes the two together.
QLineEdit* textEntry(QWidget* parent, const char* name, int maxLength) {
  auto* entry = new QLineEdit(parent);
  entry->setObjectName(QLatin1String(name));
  entry->setMaxLength(maxLength);
  entry->setValidator(new Latin1Validator(entry));
  return entry;
}

}  // namespace

// Loads the working copy, builds the controls, fills them from the copy and only then connects the
// signals that redraw the preview. Connected earlier, each setText or bind could call
// refreshPreview while other controls still lacked their values.
UpdateMessageScreen::UpdateMessageScreen(QWidget* parent, Prompter& prompter, MessageListModel& list,
                                         records::MessageRecord& workingCopy, UpdateRequest request, int row,
                                         MessagePreviewSource preview)
    : DialogScreen(
          parent,
          {.pointSize = 8, .widthUnits = 274, .heightUnits = kPreviewTop + kPreviewUnits, .statusBar = true}),
      prompter_(prompter),
      list_(list),
      workingCopy_(workingCopy),
      request_(request),
      row_(row),
      source_(std::move(preview)) {
  setObjectName(QStringLiteral("UPDATEMESSAGESCREEN"));
  // The caller's record is overwritten here. An add ignores `row`; the other requests need a valid
  // row of `list`, and a duplicate starts as a copy of that row.
  workingCopy_ = request == UpdateRequest::kAdd ? records::MessageRecord::newMessageDefaults() : list.at(row);

  // Controls are made in the order of the layout, which is also the Tab order.
  messageText_ = place(textEntry(this, "messageText", 255), 48, 5, 218, 10);
  addPrompt(QStringLiteral("&Message:"), messageText_, 13, 6);
  setStatusText(messageText_, QStringLiteral("Enter the message (Max 255 characters)"));

  scriptName_ = place(textEntry(this, "scriptName", 12), 48, 18, 77, 11);
  addPrompt(QStringLiteral("&Script Name:"), scriptName_, 3, 19);
  setStatusText(scriptName_, QStringLiteral("Enter the script name for this message"));

  addFrame(136, 17, 135, 55);
  addFrame(135, 75, 135, 46);

  // The range fits the single byte that collect() stores. At 20 to the second, 10 is half a second
  // and the highest value, 255, is 12.75 seconds.
  scrollDelay_ = place(new NumberSpinBox(1, 255, this), 48, 31, 28, 10);
  scrollDelay_->setObjectName(QStringLiteral("scrollDelay"));
  addPrompt(QStringLiteral("Scroll &Delay:"), scrollDelay_, 5, 32);
  setStatusText(scrollDelay_, QStringLiteral("Enter the scroll delay (20 = 1 second)"));

  rowDelay_ = place(new NumberSpinBox(1, 255, this), 48, 44, 28, 10);
  rowDelay_->setObjectName(QStringLiteral("rowDelay"));
  addPrompt(QStringLiteral("Row De&lay:"), rowDelay_, 7, 44);
  setStatusText(rowDelay_, QStringLiteral("Enter the row delay (20 = 1 second)"));

  // An editable list of the data folder's fonts: any name may still be typed.
  fontChoice_ = place(new QComboBox(this), 48, 57, 77, 10);
  fontChoice_->setObjectName(QStringLiteral("font"));  // its entry has the same name
  fontChoice_->setEditable(true);
  // Without this, pressing Return in the entry would add the typed name to the list of fonts.
  fontChoice_->setInsertPolicy(QComboBox::NoInsert);
  fontChoice_->addItems(source_.fonts);
  font_ = textEntry(fontChoice_, "font", 12);
  // The combo box takes ownership of the entry. This comes before the completer is cleared,
  // because setLineEdit gives an entry without a completer a default one.
  fontChoice_->setLineEdit(font_);
  fontChoice_->setCompleter(nullptr);  // the list offers the names; typing must not be completed
  addPrompt(QStringLiteral("&Font:"), fontChoice_, 28, 58);
  setStatusText(fontChoice_, QStringLiteral("Enter the font you want to use (DEFFONT.FNT)"));

  // 0 is allowed here, unlike in the setup window, because it stands for the default character.
  messageChar_ = place(new NumberSpinBox(0, 255, this), 48, 70, 27, 10);
  messageChar_->setObjectName(QStringLiteral("messageChar"));
  addPrompt(QStringLiteral("Mess &Char:"), messageChar_, 9, 70);
  setStatusText(messageChar_, QStringLiteral("Enter the message character"));

  chartButton_ = place(new QPushButton(QStringLiteral("..."), this), 79, 70, 11, 9);
  chartButton_->setObjectName(QStringLiteral("chartButton"));
  // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would then
  // take the Return key from Ok.
  chartButton_->setAutoDefault(false);
  connect(chartButton_, &QPushButton::clicked, this, &UpdateMessageScreen::showChart);
  addHint(QStringLiteral("(0=Default)"), 95, 71);

  anonymous_ = place(new FlagCheckBox(QStringLiteral("&Anonymous"), this), 47, 84);
  anonymous_->setObjectName(QStringLiteral("anonymous"));
  setStatusText(anonymous_, QStringLiteral("Click this to become anonymous when making the message"));
  oldQuake_ = place(new FlagCheckBox(QStringLiteral("Quake I Message"), this), 47, 95);
  oldQuake_->setObjectName(QStringLiteral("oldQuake"));
  setStatusText(oldQuake_, QStringLiteral("This is a Quake I type message"));

  scrollDirection_ = place(new OptionGroup(this), 138, 21, 128, 46);
  scrollDirection_->setObjectName(QStringLiteral("scrollDirection"));
  // The order of the rows matters, not just their places on the form: kNoScroll and
  // kContinuousDirection count on "No Scroll" being first and the continuous scroll second.
  const struct {
    const char* text;
    int x, y;
  } directions[] = {{"No Scroll", 142, 29},
                    {"Right to Left (Continuous)", 142, 38},
                    {"Right to Left (Stop when line full)", 142, 46},
                    {"Top to Bottom", 142, 55},
                    {"Bottom to Top", 202, 56}};
  for (const auto& d : directions) {
    QRadioButton* radio = place(scrollDirection_->addOption(QLatin1String(d.text)), d.x, d.y);
    // count() is read after the option is added, so the names run from direction1 to direction5.
    radio->setObjectName(QStringLiteral("direction%1").arg(scrollDirection_->count()));
    setStatusText(radio, QStringLiteral("Pick the scroll direction"));
  }
  addCaption(QStringLiteral("Scroll Direction"), 140, 17);

  fullLineScroll_ = place(new OptionGroup(this), 140, 80, 120, 37);
  fullLineScroll_->setObjectName(QStringLiteral("fullLineScroll"));
  const struct {
    const char* text;
    int x, y;
  } exits[] = {{"No Scroll", 144, 88},
               {"Right to Left", 144, 96},
               {"Left to Right", 144, 105},
               {"Top to Bottom", 198, 96},
               {"Bottom to Top", 198, 105}};
  for (const auto& e : exits) {
    QRadioButton* radio = place(fullLineScroll_->addOption(QLatin1String(e.text)), e.x, e.y);
    radio->setObjectName(QStringLiteral("fullLine%1").arg(fullLineScroll_->count()));
    setStatusText(radio, QStringLiteral("Pick the scroll option after a full line"));
  }
  addCaption(QStringLiteral("After Full Line Scroll"), 140, 76);

  auto* ok = place(new QPushButton(QStringLiteral("Ok"), this), 4, 108, 32, 13);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &UpdateMessageScreen::confirm);
  auto* cancel = place(new QPushButton(QStringLiteral("Cancel"), this), 40, 108, 32, 13);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  addHint(QStringLiteral("(Min=1,Max-255)"), 80, 45);
  addHint(QStringLiteral("(20 = 1 Sec.)"), 83, 33);

  // The banner as the game will show it, and its frames played at their waits.
  auto* strip = place(new QScrollArea(this), 4, kPreviewTop + 1, 226, kPreviewUnits - 4);
  strip->setObjectName(QStringLiteral("previewArea"));
  QPalette console = strip->palette();
  console.setColor(QPalette::Window, consoleBackground());  // the banner's console around it
  strip->setPalette(console);
  strip->setBackgroundRole(QPalette::Window);
  banner_ = new BannerView(strip, kPreviewCellPixels, kChatColumns);
  banner_->setObjectName(QStringLiteral("preview"));
  // The scroll area owns the banner from here on and scrolls it when it is larger than the strip.
  strip->setWidget(banner_);
  playButton_ = place(new QPushButton(QStringLiteral("&Play"), this), 234, kPreviewTop + 1, 36, 13);
  playButton_->setObjectName(QStringLiteral("playButton"));
  playButton_->setAutoDefault(false);
  // One button serves both actions; playing_ is looked at on each click, and play() and stop()
  // change the label to match.
  connect(playButton_, &QPushButton::clicked, this, [this] { playing_ ? stop() : play(); });
  setStatusText(playButton_, QStringLiteral("Play the message's frames at their waits"));
  previewNote_ = place(new QLabel(this), 234, kPreviewTop + 16, 36, kPreviewUnits - 19);
  previewNote_->setObjectName(QStringLiteral("previewNote"));
  previewNote_->setWordWrap(true);
  previewNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Each frame has its own wait, so showFrame starts the timer anew for every frame instead of
  // letting it repeat.
  frameTimer_.setSingleShot(true);
  connect(&frameTimer_, &QTimer::timeout, this, &UpdateMessageScreen::nextFrame);

  // The working copy into the controls.
  messageText_->setText(textOf(workingCopy_.MESSAGETEXT));
  scriptName_->setText(textOf(workingCopy_.SCRIPTNAME));
  scrollDelay_->bind(workingCopy_.SCROLLDELAY);
  rowDelay_->bind(workingCopy_.ROWDELAY);
  font_->setText(textOf(workingCopy_.FONT));
  messageChar_->bind(workingCopy_.MESSAGECHAR);
  anonymous_->bind(workingCopy_.ANONYMOUS);
  oldQuake_->bind(workingCopy_.OLDQUAKE);
  scrollDirection_->bind(workingCopy_.SCROLLDIRECTION);
  fullLineScroll_->bind(workingCopy_.FULLLINESCROLL);

  setWindowTitle(QStringLiteral("Update Message - ") + requestName(request));
  // A deletion only shows the message, so its fields are locked. The direction rule is left out on
  // purpose: its other branch would enable the after-full-line group again.
  if (request == UpdateRequest::kDelete) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             messageText_, scriptName_, scrollDirection_, scrollDelay_, rowDelay_, fullLineScroll_,
             anonymous_, fontChoice_, messageChar_, chartButton_, oldQuake_}) {
      control->setEnabled(false);
    }
    ok->setFocus();
  } else {
    // This connection is made before the one to refreshPreview below, and Qt calls slots in the
    // order of connection. The preview therefore reads the after-full-line choice once the rule
    // has settled it.
    connect(scrollDirection_, &OptionGroup::picked, this, &UpdateMessageScreen::applyDirectionRule);
    // The loaded message may already use the continuous scroll, so the rule is applied once
    // without waiting for a pick.
    applyDirectionRule();
    messageText_->setFocus();
  }
  // Whatever changes the banner shows it anew and ends a play.
  for (QLineEdit* entry : {messageText_, font_})
    connect(entry, &QLineEdit::textChanged, this, &UpdateMessageScreen::refreshPreview);
  for (QSpinBox* number : std::initializer_list<QSpinBox*>{scrollDelay_, rowDelay_, messageChar_})
    connect(number, &QSpinBox::valueChanged, this, &UpdateMessageScreen::refreshPreview);
  for (QCheckBox* flag : std::initializer_list<QCheckBox*>{anonymous_, oldQuake_})
    connect(flag, &QCheckBox::toggled, this, &UpdateMessageScreen::refreshPreview);
  for (OptionGroup* group : {scrollDirection_, fullLineScroll_})
    connect(group, &OptionGroup::picked, this, &UpdateMessageScreen::refreshPreview);
  // The controls were filled before their signals were connected, so the first banner has to be
  // drawn here.
  refreshPreview();
}

// Returns a reference to the table kept in letters_, whose contents change when a later call
// brings another font name. Both the still banner and the played frames get their glyphs here.
const records::LetterTable& UpdateMessageScreen::previewLetters(const records::MessageRecord& message) {
  // The font is read again only when its name changes, not at every key.
  const std::string font(message.FONT.clipped());
  // The flag forces the first read whatever lettersFont_ holds, so an empty font name is also
  // looked up once. After that, a change to the message text reuses the table, while each change
  // to the font name reads again.
  if (!lettersRead_ || font != lettersFont_) {
    // Without a letter source the preview works with a default-made table.
    letters_ = source_.letters ? source_.letters(font) : records::LetterTable();
    lettersFont_ = font;
    lettersRead_ = true;
  }
  return letters_;
}

// Draws the still banner from what the controls hold now. During a play it calls stop(), which
// calls back here with playing_ already false, so the nesting ends after one level.
void UpdateMessageScreen::refreshPreview() {
  if (playing_) stop();
  // The controls are read, not workingCopy_, which keeps the loaded values until confirm() takes
  // the entries over.
  const records::MessageRecord message = collect();
  const std::uint8_t ink = generation::effectiveMessageChar(message, source_.setup);
  banner_->showLines(generation::bannerLines(message, source_.setup, previewLetters(message), ink));
  // Removes the frame counter that a play leaves behind.
  previewNote_->clear();
}

// Builds all frames at once from the current entries, then shows the first; the timer and
// nextFrame() carry the play on from there.
void UpdateMessageScreen::play() {
  const records::MessageRecord message = collect();
  generation::FrameList list = generation::messageFrames(message, source_.setup, previewLetters(message));
  if (list.code != kOk) {
    // Generation refuses these settings: say why where there is room for it.
    statusBar()->showMessage(QStringLiteral("Nothing to play: ") + textFromBytes(list.text));
    return;
  }
  frames_ = std::move(list.frames);
  // Leaving before playing_ is set keeps the button at "Play" and keeps showFrame(0) from indexing
  // an empty list.
  if (frames_.empty()) return;
  playing_ = true;
  playButton_->setText(QStringLiteral("S&top"));
  showFrame(0);
}

// Needs an index inside frames_. It records the index for nextFrame(), shows it counted from 1,
// such as "1/12" for index 0, and starts that frame's wait.
void UpdateMessageScreen::showFrame(int index) {
  frameShown_ = index;
  banner_->showFrame(frames_[static_cast<std::size_t>(index)].rows);
  previewNote_->setText(QStringLiteral("%1/%2").arg(index + 1).arg(frames_.size()));
  // Converts waits to milliseconds. At the 20 to a second named in the form's hints, a frame of 5
  // waits stays for 5 * 1000 / 20 = 250 ms.
  frameTimer_.start(frames_[static_cast<std::size_t>(index)].waits * 1000 / generation::kWaitsPerSecond);
}

// Runs when a frame's wait is over. With three frames, indexes 0 and 1 lead to the next one; at
// index 2 the test 3 < 3 fails and the play ends, so the last frame also gets its full wait.
void UpdateMessageScreen::nextFrame() {
  if (!playing_) return;
  if (frameShown_ + 1 < static_cast<int>(frames_.size())) {
    showFrame(frameShown_ + 1);
  } else {
    stop();
  }
}

// Ends a play, whether the button, a changed entry or the last frame caused it. playing_ must be
// false before refreshPreview() is called, or the two would call each other without end.
void UpdateMessageScreen::stop() {
  frameTimer_.stop();
  playing_ = false;
  frameShown_ = -1;
  playButton_->setText(QStringLiteral("&Play"));
  refreshPreview();
}

void UpdateMessageScreen::applyDirectionRule() {
  // The continuous scroll moves every line out by itself, so the after-full-line choice is fixed
  // to "No Scroll" while it is chosen.
  if (scrollDirection_->result() == kContinuousDirection) {
    // The choice is forced as well as locked, so that collect() reads "No Scroll" and not an
    // earlier pick.
    fullLineScroll_->force(kNoScroll);
    fullLineScroll_->setEnabled(false);
  } else {
    // Only the lock is lifted here; this method does not put back a choice made before the
    // continuous scroll.
    fullLineScroll_->setEnabled(true);
  }
}

records::MessageRecord UpdateMessageScreen::collect() const {
  // Starting from the working copy carries along whatever fields of the record have no control on
  // the form.
  records::MessageRecord message = workingCopy_;
  message.MESSAGETEXT = bytesFromText(messageText_->text());
  message.SCRIPTNAME = bytesFromText(scriptName_->text());
  message.SCROLLDIRECTION = static_cast<std::uint8_t>(scrollDirection_->result());
  // The spin boxes stop at 255, so these casts to one byte lose nothing.
  message.SCROLLDELAY = static_cast<std::uint8_t>(scrollDelay_->result());
  message.ROWDELAY = static_cast<std::uint8_t>(rowDelay_->result());
  message.FULLLINESCROLL = static_cast<std::uint8_t>(fullLineScroll_->result());
  message.ANONYMOUS = static_cast<std::uint8_t>(anonymous_->result());
  message.MESSAGECHAR = static_cast<std::uint8_t>(messageChar_->result());
  message.FONT = bytesFromText(font_->text());
  message.OLDQUAKE = static_cast<std::uint8_t>(oldQuake_->result());
  return message;
}

void UpdateMessageScreen::confirm() {
  if (request_ == UpdateRequest::kDelete) {
    // A deletion removes the listed message as it stands: a blank text or script name (possible
    // only in a file written elsewhere) must not make it impossible to delete.
    list_.remove(row_);
    accept();
    return;
  }
  // workingCopy_ is the caller's record, so it takes the entries even when a check below then
  // refuses them. The window stays open in that case, and the next Ok collects everything again.
  workingCopy_ = collect();
  // The message is checked before the script name, so when both are blank only the message is
  // reported, and the focus goes to the field to fill in.
  if (workingCopy_.MESSAGETEXT.blank()) {
    prompter_.warn(this, QStringLiteral("Error during save."),
                   QStringLiteral("Warning: You did not enter a message."));
    messageText_->setFocus();
    return;
  }
  if (workingCopy_.SCRIPTNAME.blank()) {
    prompter_.warn(this, QStringLiteral("Error during save."),
                   QStringLiteral("Warning: No script name was entered."));
    scriptName_->setFocus();
    return;
  }
  // Only an edit writes over its row. An add and a duplicate both append, so the message that was
  // duplicated stays as it is.
  if (request_ == UpdateRequest::kEdit) {
    list_.replace(row_, workingCopy_);
  } else {
    list_.append(workingCopy_);
  }
  accept();
}

void UpdateMessageScreen::showChart() {
  // exec() returns when the chart is closed, and nothing is read from it here: the character
  // number is still entered by hand.
  QuakeAsciiChartScreen chart(this);
  chart.exec();
}

}  // namespace vorka::ui

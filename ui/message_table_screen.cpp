// The message table window.
#include "ui/message_table_screen.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <functional>
#include <utility>

#include "data/message_file.h"
#include "platform/errors.h"
#include "platform/threads.h"
#include "platform/version.h"
#include "ui/about_box_screen.h"
#include "ui/font_edit_window.h"
#include "ui/latin1.h"
#include "ui/message_list_load.h"
#include "ui/notices.h"
#include "ui/script_result.h"
#include "ui/setup_screen.h"

namespace vorka::ui {
namespace {

// Shows the message list in a table that can be sorted and filtered, and starts editing, script
// generation, setup and the font editor from it. The constructor loads the list into model_, and
// run writes it back once the window has closed. The view sees the list through MessageViewModel,
// so a row's place on screen can differ from its place in the list. selectedRow and selectRow
// translate between the two, and the commands work with list rows.
constexpr int kMessageColumnUnits = 105;
constexpr int kCellIndentUnits = 2;

// Cells indented by two units, with a vertical line on the right of the "Message" column.
class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(const DialogScreen& screen, QObject* parent) : QStyledItemDelegate(parent), screen_(screen) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem indented(option);
    // Only the copy is indented. The line below is drawn from the original rectangle.
    indented.rect.adjust(screen_.units().x(kCellIndentUnits), 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
    if (index.column() == MessageListModel::kMessageColumn) {
      // The view uses one painter for its cells, so the changed pen must not leak into the next
      // one.
      painter->save();
      painter->setPen(option.palette.color(QPalette::Mid));
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
      painter->restore();
    }
  }

 private:
  const DialogScreen& screen_;
};

// The list as the view shows it: only the messages whose text or script name holds the filter
// (in any case), sorted by the text or script name of a column. Sorting and filtering change the
// view only; the list keeps its order, and so does the file it is saved to.
class MessageViewModel : public QSortFilterProxyModel {
 public:
  MessageViewModel(MessageListModel& list, QObject* parent) : QSortFilterProxyModel(parent), list_(list) {
    setSourceModel(&list);
  }

  void setFilterText(const QString& text) {
    filter_ = text;
    // Makes the proxy test the rows again; without it the view would go on showing the matches of
    // the old text.
    invalidateFilter();
  }

 protected:
  // `row` is a row of the list, not of the view. The whole text is searched, so a message can
  // match on words beyond the 25 characters its cell shows.
  bool filterAcceptsRow(int row, const QModelIndex&) const override {
    if (filter_.isEmpty()) return true;
    const records::MessageRecord& message = list_.at(row);
    return textOf(message.MESSAGETEXT).contains(filter_, Qt::CaseInsensitive) ||
           textOf(message.SCRIPTNAME).contains(filter_, Qt::CaseInsensitive);
  }

  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    // The proxy passes indexes of the source model, so their rows can be used on list_ directly.
    // The keys are the full texts, so two messages that look alike in the table are still ordered
    // by what follows.
    const auto key = [&](const QModelIndex& index) {
      const records::MessageRecord& message = list_.at(index.row());
      return index.column() == MessageListModel::kMessageColumn ? textOf(message.MESSAGETEXT)
                                                                : textOf(message.SCRIPTNAME);
    };
    const int order = key(left).compare(key(right), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : left.row() < right.row();  // equal keys keep the list order
  }

 private:
  MessageListModel& list_;
  QString filter_;
};

// Filters the whole application's events and calls `arrived` on each input event (before it is
// delivered: it then acts on what `arrived` did).
class InputGate : public QObject {
 public:
  InputGate(std::function<void()> arrived, QObject* parent) : QObject(parent), arrived_(std::move(arrived)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:  // comes before a key is matched to a mnemonic
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        arrived_();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  std::function<void()> arrived_;
};

QPushButton* commandButton(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  // In a QDialog an auto-default button can be triggered by Enter pressed in another control, such
  // as the filter field.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

MessagePreviewSource previewSource(Storage& storage, const records::SetupRecord& cfg) {
  MessagePreviewSource preview;
  preview.setup = cfg;
  // Holds `storage` by reference, so the storage must outlive the preview. The font is read anew
  // at each call, and nothing is cached here.
  preview.letters = [&storage](std::string_view font) {
    records::LetterTable letters;
    (void)storage.fillLetterTable(font, &letters);  // a font that cannot be read draws nothing
    return letters;
  };
  // Only the names that fit the message's font field.
  constexpr std::size_t width = decltype(records::MessageRecord::FONT)::size();
  for (const std::string& font : storage.fontFileNames()) {
    if (font.size() <= width) preview.fonts.append(QString::fromLocal8Bit(font));
  }
  return preview;
}

MessageTableScreen::MessageTableScreen(QWidget* parent, Prompter& prompter, Storage& storage,
                                       records::SetupRecord& cfg, MessageListLoad* ahead)
    : DialogScreen(parent, {.pointSize = 8, .widthUnits = 257, .heightUnits = 124 + kFilterUnits}),
      prompter_(prompter),
      storage_(storage),
      cfg_(cfg),
      model_(this) {
  setObjectName(QStringLiteral("MESSAGETABLESCREEN"));
  setWindowTitle(QStringLiteral("VORKA %1 - Message Table").arg(QString::fromLatin1(kVersion)));
  // The main window: minimising it is as usual for a program's main window.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  workingCopy_.clear();

  // The list is read while the window is built and shown; the first input waits for it, and the
  // end of the read puts it in otherwise.
  inputGate_ = new InputGate([this] { finishLoading(); }, this);
  QCoreApplication::instance()->installEventFilter(inputGate_);
  const auto load = [this, ahead] {
    loadOutcome_ = ahead != nullptr ? ahead->take(&loadedList_) : loadMessageList(storage_, &loadedList_);
    QMetaObject::invokeMethod(this, &MessageTableScreen::finishLoading, Qt::QueuedConnection);
  };
  if (!platform::startThread(&loader_, load)) {
    load();  // no thread to be had: the list is read here, before the window shows
  }

  listView_ = place(new QTreeView(this), 4, 5, 167, 98);
  listView_->setObjectName(QStringLiteral("messageList"));
  proxy_ = new MessageViewModel(model_, this);
  listView_->setModel(proxy_);
  listView_->setRootIsDecorated(false);
  listView_->setItemsExpandable(false);
  listView_->setUniformRowHeights(true);
  listView_->setAllColumnsShowFocus(true);
  listView_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView_->setItemDelegate(new CellDelegate(*this, listView_));
  listView_->header()->setDefaultAlignment(Qt::AlignCenter);
  listView_->header()->setSectionsMovable(false);
  listView_->header()->setStretchLastSection(true);
  // A header click sorts the view: ascending, descending, then the list's own order again.
  listView_->header()->setSectionsClickable(true);
  listView_->header()->setSortIndicatorShown(false);
  connect(listView_->header(), &QHeaderView::sectionClicked, this, &MessageTableScreen::sortBy);
  listView_->installEventFilter(this);
  connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MessageTableScreen::keepSelection);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &MessageTableScreen::updateButtons);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &MessageTableScreen::updateButtons);
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
    updateButtons();
    selectRow(0);
  });

  // Below the window's own controls: the filter of the list.
  filter_ = place(new QLineEdit(this), 30, 125, 141, 10);
  filter_->setObjectName(QStringLiteral("filter"));
  filter_->setClearButtonEnabled(true);
  filter_->setPlaceholderText(QStringLiteral("text or script name"));
  addPrompt(QStringLiteral("Fi&lter:"), filter_, 7, 126);
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const int kept = selectedRow();
    static_cast<MessageViewModel*>(proxy_)->setFilterText(text);
    selectRow(kept);
  });

  addFrame(177, 2, 75, 33);
  addCaption(QStringLiteral("Message Options"), 187, 4);
  addFrame(177, 39, 75, 79);
  addCaption(QStringLiteral("Other Options"), 191, 42);

  auto* add = place(commandButton(this, QStringLiteral("&Add"), "addButton"), 7, 107, 38, 13);
  connect(add, &QPushButton::clicked, this, [this] { runUpdate(UpdateRequest::kAdd); });
  editButton_ = place(commandButton(this, QStringLiteral("&Edit"), "editButton"), 48, 107, 38, 13);
  connect(editButton_, &QPushButton::clicked, this, [this] { runUpdate(UpdateRequest::kEdit); });
  deleteButton_ = place(commandButton(this, QStringLiteral("&Delete"), "deleteButton"), 88, 107, 38, 13);
  connect(deleteButton_, &QPushButton::clicked, this, [this] { runUpdate(UpdateRequest::kDelete); });
  duplicateButton_ =
      place(commandButton(this, QStringLiteral("Du&plicate"), "duplicateButton"), 128, 107, 38, 13);
  connect(duplicateButton_, &QPushButton::clicked, this, [this] { runUpdate(UpdateRequest::kDuplicate); });
  generateButton_ =
      place(commandButton(this, QStringLiteral("&Generate Message"), "generateButton"), 181, 16, 65, 13);
  connect(generateButton_, &QPushButton::clicked, this, &MessageTableScreen::generateSelected);
  auto* setup = place(commandButton(this, QStringLiteral("&Setup"), "setupButton"), 181, 52, 65, 13);
  connect(setup, &QPushButton::clicked, this, [this] {
    SetupScreen screen(this, prompter_, storage_, cfg_);
    screen.exec();
  });
  auto* about = place(commandButton(this, QStringLiteral("A&bout"), "aboutButton"), 181, 68, 65, 13);
  connect(about, &QPushButton::clicked, this, [this] {
    AboutBoxScreen screen(this);
    screen.exec();
  });
  auto* fontEdit =
      place(commandButton(this, QStringLiteral("Fo&nt Edit"), "fontEditButton"), 181, 84, 65, 13);
  connect(fontEdit, &QPushButton::clicked, this, [this] {
    FontEditWindow window(this, prompter_, storage_.fileSystem(), fontFileName_);
    window.run();
  });
  auto* quit = place(commandButton(this, QStringLiteral("&Quit"), "quitButton"), 181, 100, 65, 13);
  connect(quit, &QPushButton::clicked, this, &QDialog::accept);

  updateButtons();
  selectRow(0);
  listView_->setFocus();
  afterLayout();
}

void MessageTableScreen::afterLayout() {
  // The check allows a call before the list view has been created.
  if (listView_)
    listView_->header()->resizeSection(MessageListModel::kMessageColumn, units().x(kMessageColumnUnits));
}

// The result of exec is ignored: the list is saved however the window was closed, and whether or
// not it was changed.
void MessageTableScreen::run() {
  exec();
  saveList();
}

void MessageTableScreen::finishLoading() {
  if (!loading_) return;
  loading_ = false;  // first: a notice below runs an event loop of its own
  if (loader_.joinable()) loader_.join();
  QCoreApplication::instance()->removeEventFilter(inputGate_);
  inputGate_->deleteLater();  // it may be filtering the event that got here
  inputGate_ = nullptr;
  model_.setMessages(std::exchange(loadedList_, {}));
  reportStorage(prompter_, this, loadOutcome_, QStringLiteral("Message file not read."),
                QStringLiteral("Message file"));
}

void MessageTableScreen::saveList() {
  finishLoading();
  const data::Outcome saved = storage_.saveMessages(model_.messages());
  reportStorage(prompter_, nullptr, saved, QStringLiteral("Message file not saved."),
                QStringLiteral("Message file kept."), QStringLiteral("Message file not completed."),
                QStringLiteral("Message file saved."));
}

// Returns the row in the list, or -1 when none is selected. If sorting shows list row 7 at the
// top, selecting that top line gives 7, not 0.
int MessageTableScreen::selectedRow() const {
  const QModelIndexList rows = listView_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : proxy_->mapToSource(rows.front()).row();
}

// Takes a list row, which may be out of range. After the last of 5 messages is deleted, row 4 is
// clamped to 3, and the -1 of an empty selection becomes 0. The early return also keeps the upper
// bound passed to clamp from being -1.
void MessageTableScreen::selectRow(int row) {
  if (model_.rowCount() == 0 || proxy_->rowCount() == 0) return;
  row = std::clamp(row, 0, model_.rowCount() - 1);
  QModelIndex index = proxy_->mapFromSource(model_.index(row, 0));
  if (!index.isValid()) index = proxy_->index(0, 0);  // filtered out: the first row shown
  // Moves the keyboard's current row together with the selection. The Rows flag selects the full
  // row, which selectedRows requires before it reports one.
  listView_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  listView_->scrollTo(index);
}

void MessageTableScreen::keepSelection() {
  // The list-dependent buttons act on the selected row, so a list that shows rows never has
  // none selected (a Ctrl+click on the selected row would otherwise clear it).
  if (proxy_->rowCount() > 0 && selectedRow() < 0) {
    // A Ctrl+click clears the selection but leaves the current index, so the same message is
    // selected again. That raises selectionChanged once more, and the nested call stops because a
    // row is now selected.
    const QModelIndex current = listView_->selectionModel()->currentIndex();
    selectRow(current.isValid() ? proxy_->mapToSource(current).row() : 0);
  }
}

// Successive clicks on column 1 give ascending, descending, then sortColumn_ = -1. The fourth
// click differs from -1 and so starts at ascending again, as does a click on another column.
void MessageTableScreen::sortBy(int section) {
  const int kept = selectedRow();
  if (section != sortColumn_) {
    sortColumn_ = section;
    sortOrder_ = Qt::AscendingOrder;
  } else if (sortOrder_ == Qt::AscendingOrder) {
    sortOrder_ = Qt::DescendingOrder;
  } else {
    sortColumn_ = -1;
  }
  // Column -1 makes the proxy return to the order of its source, whatever sortOrder_ still holds.
  proxy_->sort(sortColumn_, sortOrder_);
  listView_->header()->setSortIndicatorShown(sortColumn_ >= 0);
  listView_->header()->setSortIndicator(sortColumn_, sortOrder_);
  selectRow(kept);
}

bool MessageTableScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listView_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys of the numeric keypad carry KeypadModifier, so its Enter, Insert and Delete work too.
    // Combinations with Ctrl, Shift or Alt go on to the list view.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      switch (key->key()) {
        case Qt::Key_Insert:
          runUpdate(UpdateRequest::kAdd);
          // Returning true consumes the key, so the view does not act on it as well.
          return true;
        case Qt::Key_Delete:
          runUpdate(UpdateRequest::kDelete);
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          runUpdate(UpdateRequest::kEdit);
          return true;
        default:
          break;
      }
    }
  }
  return DialogScreen::eventFilter(watched, event);
}

// Counts the messages in the list, not the rows shown. With a filter that hides them all the
// buttons stay enabled, and the commands return because selectedRow gives -1.
void MessageTableScreen::updateButtons() {
  const bool any = model_.rowCount() > 0;
  for (QPushButton* button : {editButton_, deleteButton_, duplicateButton_, generateButton_}) {
    if (button) button->setEnabled(any);
  }
}

void MessageTableScreen::runUpdate(UpdateRequest request) {
  finishLoading();
  const int row = selectedRow();
  if (request != UpdateRequest::kAdd && row < 0) return;
  if ((request == UpdateRequest::kAdd || request == UpdateRequest::kDuplicate) &&
      !data::canAddMessage(static_cast<std::size_t>(model_.rowCount()))) {
    prompter_.warn(this, QStringLiteral("Message list full."),
                   QString::fromLatin1(data::kMessageListFullText.data(),
                                       static_cast<qsizetype>(data::kMessageListFullText.size())));
    return;
  }
  UpdateMessageScreen form(this, prompter_, model_, workingCopy_, request, row,
                           previewSource(storage_, cfg_));
  const bool changed = form.exec() == QDialog::Accepted;
  if (changed) {
    switch (request) {
      case UpdateRequest::kAdd:
      case UpdateRequest::kDuplicate:
        selectRow(model_.rowCount() - 1);
        break;
      case UpdateRequest::kDelete:
        selectRow(row);  // the next row, or the last when the deleted row was the last
        break;
      case UpdateRequest::kEdit:
        selectRow(row);
        break;
    }
  }
  listView_->setFocus();
}

void MessageTableScreen::generateSelected() {
  finishLoading();
  const int row = selectedRow();
  if (row < 0) return;
  const records::MessageRecord& message = model_.at(row);
  // Each message is drawn with its own font, read as it is generated, so that a font saved
  // meanwhile takes effect.
  if (!scriptFolderReady(prompter_, this, storage_.fileSystem(), message, cfg_)) return;
  const data::Outcome font = storage_.fillLetterTable(message.FONT.view(), &letterTable_);
  const generation::GenerationResult result =
      storage_.generate(message, cfg_, letterTable_, generationState_);
  if (result.code == kOk) {
    prompter_.inform(this, textFromBytes(result.caption),
                     savedScriptText(storage_.fileSystem(), result, message, letterTable_, font.code));
    return;
  }
  QString text;
  if (result.code == kPathNotFound) {
    text = QStringLiteral(
               "The script directory \"%1\" does not exist.\nSet the Quake script directory in Setup.")
               .arg(textOf(cfg_.QUAKECFGDIR));
  } else {
    text = QStringLiteral("The message script was not saved: %1.").arg(textFromBytes(result.text));
    if (!result.file.empty()) text += QStringLiteral("\nFile: ") + QString::fromLocal8Bit(result.file);
  }
  prompter_.warn(
      this,
      result.caption.empty() ? QStringLiteral("Message Script Not Saved.") : textFromBytes(result.caption),
      text);
}

void MessageTableScreen::keyPressEvent(QKeyEvent* event) {
  // Escape does not end the program; Quit and the window's frame do.
  if (event->key() == Qt::Key_Escape) {
    // QDialog would answer Escape with reject, which ends exec and so the program's main window.
    event->accept();
    return;
  }
  DialogScreen::keyPressEvent(event);
}

}  // namespace vorka::ui

// The message table window.
#include "ui/message_table_screen.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/errors.h"
#include "platform/version.h"
#include "ui/about_box_screen.h"
#include "ui/font_edit_window.h"
#include "ui/latin1.h"
#include "ui/notices.h"
#include "ui/setup_screen.h"

namespace vorka::ui {
namespace {

constexpr int kMessageColumnUnits = 105;
constexpr int kCellIndentUnits = 2;

// Cells indented by two units, with a vertical line on the right of the "Message" column.
class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(const DialogScreen& screen, QObject* parent) : QStyledItemDelegate(parent), screen_(screen) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem indented(option);
    indented.rect.adjust(screen_.units().x(kCellIndentUnits), 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
    if (index.column() == MessageListModel::kMessageColumn) {
      painter->save();
      painter->setPen(option.palette.color(QPalette::Mid));
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
      painter->restore();
    }
  }

 private:
  const DialogScreen& screen_;
};

QPushButton* commandButton(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

MessageTableScreen::MessageTableScreen(QWidget* parent, Prompter& prompter, Storage& storage,
                                       records::SetupRecord& cfg)
    : DialogScreen(parent, {.pointSize = 8, .widthUnits = 257, .heightUnits = 124}),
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

  std::vector<records::MessageRecord> messages;
  const StorageResult loaded = storage_.loadMessages(&messages);
  model_.setMessages(std::move(messages));
  reportStorage(prompter_, parent, loaded, QStringLiteral("Message file not read."),
                QStringLiteral("Message file"));

  listView_ = place(new QTreeView(this), 4, 5, 167, 98);
  listView_->setObjectName(QStringLiteral("messageList"));
  listView_->setModel(&model_);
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
  connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MessageTableScreen::keepSelection);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &MessageTableScreen::updateButtons);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &MessageTableScreen::updateButtons);
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
    updateButtons();
    selectRow(0);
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
  if (listView_)
    listView_->header()->resizeSection(MessageListModel::kMessageColumn, units().x(kMessageColumnUnits));
}

void MessageTableScreen::run() {
  exec();
  saveList();
}

void MessageTableScreen::saveList() {
  const StorageResult saved = storage_.saveMessages(model_.messages());
  reportStorage(prompter_, nullptr, saved, QStringLiteral("Message file not saved."),
                QStringLiteral("Message file kept."), QStringLiteral("Message file not completed."));
}

int MessageTableScreen::selectedRow() const {
  const QModelIndexList rows = listView_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void MessageTableScreen::selectRow(int row) {
  if (model_.rowCount() == 0) return;
  row = std::clamp(row, 0, model_.rowCount() - 1);
  const QModelIndex index = model_.index(row, 0);
  listView_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  listView_->scrollTo(index);
}

void MessageTableScreen::keepSelection() {
  // The list-dependent buttons act on the selected row, so a non-empty list never has none (a
  // Ctrl+click on the selected row would otherwise clear it).
  if (model_.rowCount() > 0 && selectedRow() < 0) {
    const QModelIndex current = listView_->selectionModel()->currentIndex();
    selectRow(current.isValid() ? current.row() : 0);
  }
}

void MessageTableScreen::updateButtons() {
  const bool any = model_.rowCount() > 0;
  for (QPushButton* button : {editButton_, deleteButton_, duplicateButton_, generateButton_}) {
    if (button) button->setEnabled(any);
  }
}

void MessageTableScreen::runUpdate(UpdateRequest request) {
  const int row = selectedRow();
  if (request != UpdateRequest::kAdd && row < 0) return;
  if ((request == UpdateRequest::kAdd || request == UpdateRequest::kDuplicate) &&
      model_.rowCount() >= kMaxMessages) {
    prompter_.warn(this, QStringLiteral("Message list full."),
                   QStringLiteral("The message list already holds %1 messages, the most it can hold. "
                                  "Delete a message before adding another.")
                       .arg(kMaxMessages));
    return;
  }
  MessagePreviewSource preview;
  preview.setup = cfg_;
  preview.letters = [this](std::string_view font) {
    records::LetterTable letters;
    (void)storage_.fillLetterTable(font, &letters);  // a font that cannot be read draws nothing
    return letters;
  };
  for (const std::string& font : storage_.fontFileNames()) preview.fonts.append(QString::fromLocal8Bit(font));
  UpdateMessageScreen form(this, prompter_, model_, workingCopy_, request, row, std::move(preview));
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
  const int row = selectedRow();
  if (row < 0) return;
  const records::MessageRecord& message = model_.at(row);
  // Each message is drawn with its own font, read as it is generated, so that a font saved
  // meanwhile takes effect.
  (void)storage_.fillLetterTable(message.FONT.view(), &letterTable_);
  const generation::GenerationResult result =
      storage_.generate(message, cfg_, letterTable_, generationState_);
  if (result.code == kOk) {
    prompter_.inform(this, textFromBytes(result.caption), textFromBytes(result.text));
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
    event->accept();
    return;
  }
  DialogScreen::keyPressEvent(event);
}

}  // namespace vorka::ui

// The list model behind the message table.
#include "ui/message_list_model.h"

#include "ui/latin1.h"

namespace vorka::ui {

// Presents a vector of message records to Qt views as a flat table of two columns. Each change to
// the vector is announced through the model's begin and end calls or dataChanged, on which views
// and proxies rely to keep their indexes and selection right.
int MessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  // Turns away an index of another model or out of range, which at would not notice.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const records::MessageRecord& message = at(index.row());
  if (index.column() == kMessageColumn) {
    if (role == Qt::ToolTipRole) return textOf(message.MESSAGETEXT);
    // Cut before clipping, so that the clip acts on the piece that is shown.
    return textFromBytes(records::clip(message.MESSAGETEXT.view().substr(0, kShownTextLength)));
  }
  if (role == Qt::ToolTipRole) return {};
  return textOf(message.SCRIPTNAME);
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section > 1) return {};
  if (role == Qt::DisplayRole) return section == kMessageColumn ? tr("Message") : tr("CFG Name");
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return {};
}

void MessageListModel::setMessages(std::vector<records::MessageRecord> messages) {
  beginResetModel();
  messages_ = std::move(messages);
  endResetModel();
}

void MessageListModel::append(const records::MessageRecord& message) {
  // The count before the insertion is the new row's number: with 3 messages the new one is row 3.
  const int row = rowCount();
  beginInsertRows({}, row, row);
  messages_.push_back(message);
  endInsertRows();
}

void MessageListModel::replace(int row, const records::MessageRecord& message) {
  messages_[static_cast<std::size_t>(row)] = message;
  // Both columns are announced, as the new record may differ in text and script name.
  emit dataChanged(index(row, 0), index(row, 1));
}

void MessageListModel::remove(int row) {
  beginRemoveRows({}, row, row);
  messages_.erase(messages_.begin() + row);
  endRemoveRows();
}

}  // namespace vorka::ui

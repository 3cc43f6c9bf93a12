// The message list as the message table shows it: one row per message in list order, the
// columns "Message" (the first 25 characters of the text) and "CFG Name" (the script name).
// The model owns the list; the update form changes it through append, replace and remove.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "records/records.h"

namespace vorka::ui {

class MessageListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kMessageColumn = 0;
  static constexpr int kScriptNameColumn = 1;
  static constexpr int kShownTextLength = 25;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const std::vector<records::MessageRecord>& messages() const { return messages_; }
  void setMessages(std::vector<records::MessageRecord> messages);
  // REQUIRES: 0 <= row < rowCount() for at, replace and remove (rows are 0-based here).
  const records::MessageRecord& at(int row) const { return messages_[static_cast<std::size_t>(row)]; }
  void append(const records::MessageRecord& message);
  void replace(int row, const records::MessageRecord& message);
  void remove(int row);

 private:
  std::vector<records::MessageRecord> messages_;
};

}  // namespace vorka::ui

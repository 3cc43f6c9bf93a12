// The message list read ahead of its window. The start-up starts reading it once the setup is
// settled, on a thread of its own, while the About box is up; the message table takes what was
// read when its window opens, and its rows are then at hand at once.
#pragma once

#include <thread>
#include <vector>

#include "data/outcome.h"
#include "records/records.h"
#include "ui/storage.h"

namespace vorka::ui {

// The message list from `storage` into *list, in room for the most the list can hold, taken at
// once: a long list is then not copied over as it grows, and the pages a short one leaves
// untouched cost no memory.
data::Outcome loadMessageList(Storage& storage, std::vector<records::MessageRecord>* list);

class MessageListLoad {
 public:
  // Starts reading the message list from `storage`, on a thread of its own; without a thread to
  // be had, take() reads it. REQUIRES: nothing else uses the message file of `storage` until
  // take() has returned, and `storage` outlives this object.
  explicit MessageListLoad(Storage& storage);
  MessageListLoad(const MessageListLoad&) = delete;
  MessageListLoad& operator=(const MessageListLoad&) = delete;

  // Waits for the read and hands its list and outcome over. When another program saved the file
  // after the read, the list is read again here: the window shows the file as it stands when it
  // opens, as a read of its own would. Once only.
  data::Outcome take(std::vector<records::MessageRecord>* list);

 private:
  void read();

  Storage& storage_;
  bool read_ = false;
  std::vector<records::MessageRecord> list_;
  data::Outcome outcome_;
  std::jthread reader_;  // last: joined before the members it fills are destroyed
};

}  // namespace vorka::ui

/*
 * Reads the message list on a second thread and hands it over only after joining that thread, so
 * the members both sides use need no lock.
 */
#include "ui/message_list_load.h"

#include <new>
#include <utility>

#include "data/message_file.h"
#include "platform/threads.h"

namespace vorka::ui {

data::Outcome loadMessageList(Storage& storage, std::vector<records::MessageRecord>* list) {
  try {
    list->reserve(data::kMaxMessages);
  } catch (const std::bad_alloc&) {
    // The list grows as it is read instead.
  }
  return storage.loadMessages(list);
}

MessageListLoad::MessageListLoad(Storage& storage) : storage_(storage) {
  (void)platform::startThread(&reader_, [this] { read(); });
}

void MessageListLoad::read() {
  outcome_ = loadMessageList(storage_, &list_);
  read_ = true;
}

data::Outcome MessageListLoad::take(std::vector<records::MessageRecord>* list) {
  if (reader_.joinable()) reader_.join();
  // read_ is still false here when no thread ran; a repeated read replaces both the list and the
  // outcome.
  if (!read_ || !storage_.messagesUnchangedSinceLoad()) read();
  *list = std::move(list_);
  list_ = {};
  return std::exchange(outcome_, {});
}

}  // namespace vorka::ui

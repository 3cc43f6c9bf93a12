#include "ui/message_list_load.h"

#include <new>
#include <utility>

#include "data/message_file.h"
#include "platform/threads.h"

namespace vorka::ui {

MessageListLoad::MessageListLoad(Storage& storage) : storage_(storage) {
  (void)platform::startThread(&reader_, [this] { read(); });
}

void MessageListLoad::read() {
  // Room for the most the list can hold, taken at once: a long list is then not copied over as it
  // grows, and the pages a short one leaves untouched cost no memory.
  try {
    list_.reserve(data::kMaxMessages);
  } catch (const std::bad_alloc&) {
    // The list grows as it is read instead.
  }
  outcome_ = storage_.loadMessages(&list_);
  read_ = true;
}

data::Outcome MessageListLoad::take(std::vector<records::MessageRecord>* list) {
  if (reader_.joinable()) reader_.join();
  if (!read_ || !storage_.messagesUnchangedSinceLoad()) read();
  *list = std::move(list_);
  list_ = {};
  return std::exchange(outcome_, {});
}

}  // namespace vorka::ui

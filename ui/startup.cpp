// The order of the start-up stages.
#include "ui/startup.h"

#include "platform/errors.h"
#include "records/records.h"
#include "ui/about_box_screen.h"
#include "ui/message_list_load.h"
#include "ui/message_table_screen.h"
#include "ui/notices.h"
#include "ui/setup_screen.h"

namespace vorka::ui {

void runProgram(Storage& storage, Prompter& prompter) {
  // The global setup record, read by every window for the whole run.
  records::SetupRecord cfg;
  cfg.clear();

  data::Outcome read = storage.readSetup(&cfg);
  if (read.code == kFileNotFound) {
    prompter.warn(nullptr, QStringLiteral("Setup file missing."),
                  QStringLiteral("The Setup file is missing, please setup the program now."));
    {
      SetupScreen setup(nullptr, prompter, storage, cfg);
      setup.exec();
    }
    read = storage.readSetup(&cfg);
    // Still missing (a directory that cannot be written): the program goes on with what it has.
    if (read.code == kFileNotFound) read = {};
  }
  // A setup file that exists but cannot be read is named with its error; it is never taken for
  // a missing one, so no setup window offers to replace it.
  reportStorage(prompter, nullptr, read, QStringLiteral("Setup file not read."),
                QStringLiteral("Setup file"));

  // The message list is read while the About box is up: the table's rows are then at hand when
  // its window opens.
  MessageListLoad messages(storage);
  {
    AboutBoxScreen about;
    about.exec();
  }

  MessageTableScreen table(nullptr, prompter, storage, cfg, &messages);
  table.run();
}

}  // namespace vorka::ui

#pragma once
// The host's command table over the fakes, with an archive store in a scratch folder: what
// a test needs to dispatch commands as the page does.
#include <memory>

#include "archive/archive_commands.hpp"
#include "bridge/command_table.hpp"
#include "fakes.hpp"

namespace varnel::testing {

struct CommandFixture {
  ScratchDir scratch;
  FakePlatform fake;
  ArchiveState state;
  std::shared_ptr<ArchiveStore> store = std::make_shared<ArchiveStore>(state, fake.environment, fake.disk);
  WorkQueue work{fake.threads, fake.loop};
  CommandTable table{work};
};

}  // namespace varnel::testing

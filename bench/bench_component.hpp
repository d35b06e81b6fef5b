#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "bridge/components.hpp"

namespace zarv::bench {

// The benchmark build's own component. Its one command, "data", answers with the JSON text of
// the size the payload's "size" member asks for, so that a page can measure large answers.
class BenchComponent final : public bridge::Component {
 public:
  static constexpr std::string_view kName = "bench";

  std::string_view name() const override { return kName; }
  bridge::CommandHandled handle_command(std::string_view command,
                                        const bridge::InvokeRequest& request,
                                        bridge::InvokeResolver& resolver) override;

 private:
  // Answers already made, by size; commands run on the main thread only.
  std::map<std::size_t, std::string> answers_;
};

}  // namespace zarv::bench

#pragma once

#include <string_view>

#include "bridge/components.hpp"

namespace zarv::test {

// A component of the test build that answers with what the page asks for, so that a page can
// see every form of answer arrive: "json" answers the payload's `text` as JSON text, "bytes" the
// payload's `bytes` as raw bytes, and "reject" rejects with the payload's `value`.
class EchoComponent final : public bridge::Component {
 public:
  static constexpr std::string_view kName = "echo";

  std::string_view name() const override { return kName; }
  bridge::CommandHandled handle_command(std::string_view command,
                                        const bridge::InvokeRequest& request,
                                        bridge::InvokeResolver& resolver) override;
};

}  // namespace zarv::test

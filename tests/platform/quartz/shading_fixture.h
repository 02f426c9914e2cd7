// What the shading tests share: a client function that records what Quartz asks of it.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "quartz_test_support.h"

namespace shading_test {

using namespace quartz_test;

// The evaluate and release-info callbacks of a CGFunction, forwarding to a Client.
struct Client {
  std::function<void(const CGFloat* in, CGFloat* out)> body;
  std::vector<std::vector<CGFloat>> inputs;  // every evaluation's inputs, in order
  size_t domain_dimension = 1;
  int releases = 0;

  static void evaluate(void* info, const CGFloat* in, CGFloat* out) {
    auto* client = static_cast<Client*>(info);
    client->inputs.emplace_back(in, in + client->domain_dimension);
    if (client->body) client->body(in, out);
  }
  static void release(void* info) { ++static_cast<Client*>(info)->releases; }
  static constexpr CGFunctionCallbacks callbacks = {0, evaluate, release};
};

// A function of one input on [0, 1] whose outputs are unclipped; body writes `outputs` values.
inline CGFunctionRef one_input_function(Client& client, size_t outputs) {
  static const CGFloat domain[2] = {0, 1};
  return CGFunctionCreate(&client, 1, domain, outputs, nullptr, &Client::callbacks);
}

}  // namespace shading_test

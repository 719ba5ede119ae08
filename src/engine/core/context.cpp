#include "engine/core/context.h"

#include <atomic>

namespace engine {
namespace {
std::unique_ptr<Context>& holder() {
  // Never destroyed at exit: the settings are on disk after every change, and destructors of
  // statics could otherwise log through a log that is gone.
  static auto* h = new std::unique_ptr<Context>();
  return *h;
}
}  // namespace

Context::Context() = default;

Context::~Context() {
  for (auto it = madeOrder_.rbegin(); it != madeOrder_.rend(); ++it) parts_[*it].reset();
}

Context& Context::makeFirst() {
  std::unique_ptr<Context>& h = holder();
  if (!h) h = std::make_unique<Context>();
  shared_ = h.get();
  return *h;
}

void Context::startFresh() {
  std::unique_ptr<Context>& h = holder();
  std::unique_ptr<Context> old = std::move(h);
  h = std::make_unique<Context>();
  shared_ = h.get();
  if (old) h->world_ = old->world_;
  // The old parts go while the new context is current, so whatever they log on the way (a
  // settings file that cannot be written) is logged through it.
  old.reset();
}

ScopedContext::ScopedContext() : own_(std::make_unique<Context>()), saved_(Context::scoped_) { Context::scoped_ = own_.get(); }

ScopedContext::ScopedContext(Context::Caches& caches) : ScopedContext() {
  caches_ = &caches;
  for (auto& [id, part] : caches.parts_) {
    if (id >= own_->parts_.size()) own_->parts_.resize(id + 1);
    own_->parts_[id] = std::move(part);
    own_->madeOrder_.push_back(id);
  }
  caches.parts_.clear();
}

ScopedContext::~ScopedContext() {
  // The run's parts go while the caller's context is current again, as a replaced one does.
  Context::scoped_ = saved_;
  if (caches_)
    for (size_t id : own_->madeOrder_)
      if (own_->parts_[id] && own_->parts_[id]->contentCache()) caches_->parts_.emplace_back(id, std::move(own_->parts_[id]));
  own_.reset();
}

size_t Context::newPartId() {
  static std::atomic<size_t> next{0};
  return next++;
}

}  // namespace engine

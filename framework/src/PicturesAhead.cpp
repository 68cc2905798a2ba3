#include <framework/PicturesAhead.h>

#include "PictureResource.h"

#include <QThread>

#include <mutex>
#include <unordered_map>
#include <utility>

namespace framework {

struct PicturesAhead::Slot {
  QString Path;
  PictureDecoder Decode;
  // Held while the picture is decoded.
  std::mutex Decoding;
  bool Decoded = false;
  QImage Picture;
};

namespace {

std::mutex Lock;
// The listed pictures that nobody took yet, by path.
std::unordered_map<QString, std::shared_ptr<PicturesAhead::Slot>> Waiting;

// The slot's picture, decoded by the first who gets here; the others wait
// for it. A failure leaves the slot to be decoded by the next who comes.
void Fill(PicturesAhead::Slot& slot) {
  const std::lock_guard<std::mutex> hold(slot.Decoding);
  if (slot.Decoded) return;
  slot.Picture = ReadResource(slot.Path, slot.Decode);
  slot.Decoded = true;
}

}  // namespace

PicturesAhead::PicturesAhead(std::vector<PictureAhead> pictures) {
  // Qt takes a thread that makes its thread data while no other living
  // thread has any for the program's main thread, the one its application
  // object must live on. This thread makes its own here, before a thread that
  // reads the picture files, and lives on while the application is made, can
  // make one first.
  QThread::currentThread();
  const std::lock_guard<std::mutex> hold(Lock);
  for (PictureAhead& picture : pictures) {
    auto slot = std::make_shared<Slot>();
    slot->Path = std::move(picture.Path);
    slot->Decode = picture.Decode;
    if (Waiting.try_emplace(slot->Path, slot).second) Listed.push_back(std::move(slot));
  }
}

PicturesAhead::~PicturesAhead() {
  const std::lock_guard<std::mutex> hold(Lock);
  for (const std::shared_ptr<Slot>& slot : Listed)
    if (const auto waiting = Waiting.find(slot->Path); waiting != Waiting.end() && waiting->second == slot)
      Waiting.erase(waiting);
}

void PicturesAhead::Decode() {
  for (const std::shared_ptr<Slot>& slot : Listed) {
    try {
      Fill(*slot);
    } catch (...) {
      // Met again, and let out, by the one who asks for the picture.
    }
  }
}

std::optional<QImage> TakePictureAhead(const QString& path, PictureDecoder decode) {
  std::shared_ptr<PicturesAhead::Slot> slot;
  {
    const std::lock_guard<std::mutex> hold(Lock);
    const auto waiting = Waiting.find(path);
    if (waiting == Waiting.end() || waiting->second->Decode != decode) return std::nullopt;
    slot = std::move(waiting->second);
    Waiting.erase(waiting);
  }
  Fill(*slot);
  return std::move(slot->Picture);
}

}  // namespace framework

// Building a help book grows with its size alone: with the number of its
// topics, and with BODY tags hidden in a comment. Reading the book's bytes
// is the yardstick; the ratio to it stays flat as the book grows.
#include "BaseHtmlHelp/BaseHtmlHelp.h"
#include "XFunc/XFunc.h"
#include "support/TestMachine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using velmora::test::TestMachine;
using velmora::test::WriteHostFile;

std::string TopicsBook(int topics) {
  std::string body;
  for (int n = 0; n < topics; ++n) {
    const std::string number = std::to_string(n);
    body += "<!--%Index" + number + "&235,23%--><p>Topic " + number + " of the book</p><!--%/Index" + number + "%-->\n";
  }
  return "<html><head><title>Help</title></head>\n<body>\n" + body + "</body>\n</html>\n";
}

std::string HiddenTagsBook(int tags) {
  std::string hidden;
  for (int n = 0; n < tags; ++n) hidden += "<BODY></BODY>";
  return "<html><!--" + hidden + "--><body>\n<!--%Index0&235,23%-->Contents<!--%/Index0%-->\n</body></html>\n";
}

// A machine whose help folder holds the book.
struct Book {
  explicit Book(const std::string& bytes) : Bytes(bytes.size()) {
    WriteHostFile(Machine.Program / "help" / "Help_English.htm", bytes);
  }
  std::string Folder() const { return Machine.ProgramWinPath() + "help\\"; }
  TestMachine Machine;
  size_t Bytes;
};

void Build(benchmark::State& state, const std::string& bytes) {
  Book book(bytes);
  const std::string folder = book.Folder();
  for (auto _ : state) {
    BaseHtmlHelp help("Help_English.htm", folder.c_str());
    benchmark::DoNotOptimize(help.Topics.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * book.Bytes));
}

void Read(benchmark::State& state, const std::string& bytes) {
  Book book(bytes);
  const std::string path = book.Folder() + "Help_English.htm";
  for (auto _ : state) benchmark::DoNotOptimize(ReadTextFile(path));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * book.Bytes));
}

void BM_BuildBookOfTopics(benchmark::State& state) { Build(state, TopicsBook(static_cast<int>(state.range(0)))); }
void BM_ReadBookOfTopics(benchmark::State& state) { Read(state, TopicsBook(static_cast<int>(state.range(0)))); }
void BM_BuildBookWithHiddenBodyTags(benchmark::State& state) {
  Build(state, HiddenTagsBook(static_cast<int>(state.range(0))));
}
void BM_ReadBookWithHiddenBodyTags(benchmark::State& state) {
  Read(state, HiddenTagsBook(static_cast<int>(state.range(0))));
}

// Sizes that double, so that linear growth doubles the time at each step.
void Doubling(benchmark::internal::Benchmark* b, int from) {
  for (int n = from; n <= 16 * from; n *= 2) b->Arg(n);
  b->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}
void Topics(benchmark::internal::Benchmark* b) { Doubling(b, 1000); }
void Tags(benchmark::internal::Benchmark* b) { Doubling(b, 2000); }

BENCHMARK(BM_BuildBookOfTopics)->Apply(Topics);
BENCHMARK(BM_ReadBookOfTopics)->Apply(Topics);
BENCHMARK(BM_BuildBookWithHiddenBodyTags)->Apply(Tags);
BENCHMARK(BM_ReadBookWithHiddenBodyTags)->Apply(Tags);

}  // namespace

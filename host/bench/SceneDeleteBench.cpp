// Deleting a big subtree from a big scene: the host forgets the deleted nodes
// in its selection and in the targets other nodes look at. The cost should
// grow with the number of nodes (BigO close to N), not with its square.
#include <benchmark/benchmark.h>

#include <vector>

#include "mem/MemInterface.h"

namespace {

// A subtree of n nodes under one head (a chain of short fans, so it is both
// deep and wide), n nodes beside it, every 16th node selected and each node
// looking at the one made before it.
INode* buildScene(MemInterface& host, int n) {
    INode* head = host.CreateNode(_M("head"));
    INode* previous = head;
    INode* parent = head;
    for (int i = 0; i < 2 * n; ++i) {
        const bool inside = i < n;
        INode* node = host.CreateNode(_M("n"), nullptr, inside ? parent : nullptr);
        if (inside && i % 4 == 0) parent = node;
        host.SetNodeTarget(node, previous);
        if (i % 16 == 0) host.SelectNode(node, 0);
        previous = node;
    }
    return head;
}

void BM_DeleteSubtree(benchmark::State& state) {
    MemInterface& host = TheMemInterface();
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        host.ResetScene();
        INode* head = buildScene(host, n);
        state.ResumeTiming();
        host.DeleteNode(head);
        benchmark::DoNotOptimize(host.GetSelNodeCount());
    }
    state.SetComplexityN(n);
    host.ResetScene();
}
BENCHMARK(BM_DeleteSubtree)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

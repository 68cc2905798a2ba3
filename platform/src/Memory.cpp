/*
 * Fills GlobalMemoryStatus from the host: physical memory from sysconf, swap from sysinfo and the
 * process's size from /proc/self/statm. A memory size set in machine.ini replaces the host's
 * total, and the available amount is scaled to keep the host's ratio. Byte counts are clamped to
 * 32 bits, and virtual memory is measured against a fixed 32-bit user address space.
 */
#include <windows.h>

#include <platform/Machine.h>

#include <algorithm>
#include <cstdio>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// Windows reports every count past 4 GiB as 0xFFFFFFFF rather than cutting it.
DWORD Saturated(uint64_t bytes) { return static_cast<DWORD>(std::min<uint64_t>(bytes, 0xFFFFFFFFull)); }

uint64_t HostPhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  // 0 when the host cannot tell.
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

uint64_t HostAvailableMemory() {
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

uint64_t ProcessVirtualSize() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long pages = 0;
  // The first field of statm is the program's total size in pages.
  const int read = std::fscanf(statm, "%llu", &pages);
  std::fclose(statm);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (read != 1 || pageSize <= 0) return 0;
  return pages * static_cast<uint64_t>(pageSize);
}

// The user part of a 32-bit process's address space.
constexpr uint64_t kUserAddressSpace = 0x7FFE0000ull;

}  // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (status == nullptr) return;
  const uint64_t hostTotal = HostPhysicalMemory();
  // Clamped so the available amount never exceeds the total.
  const uint64_t hostAvailable = std::min(HostAvailableMemory(), hostTotal);
  const std::optional<uint64_t> machineMemory = platform::Facts().PhysicalMemory;
  // For a host with 8 GiB, 2 GiB of it free, and a machine set to 512 MiB, the available amount
  // becomes 128 MiB.
  const uint64_t total = machineMemory ? *machineMemory : hostTotal;
  // The machine's memory is as busy, in proportion, as the host's.
  const uint64_t available =
      hostTotal == 0 ? total : static_cast<uint64_t>(static_cast<long double>(total) * hostAvailable / hostTotal);

  uint64_t swapTotal = 0;
  uint64_t swapFree = 0;
  struct sysinfo info {};
  if (::sysinfo(&info) == 0) {
    swapTotal = static_cast<uint64_t>(info.totalswap) * info.mem_unit;
    swapFree = static_cast<uint64_t>(info.freeswap) * info.mem_unit;
  }
  // Clamped so the subtraction for dwAvailVirtual cannot wrap.
  const uint64_t usedVirtual = std::min(ProcessVirtualSize(), kUserAddressSpace);

  status->dwLength = sizeof(MEMORYSTATUS);
  // A total of 1000 with 250 available gives a load of 75.
  status->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>(100 - available * 100 / total);
  status->dwTotalPhys = Saturated(total);
  status->dwAvailPhys = Saturated(available);
  // The page file counts physical memory plus swap.
  status->dwTotalPageFile = Saturated(total + swapTotal);
  status->dwAvailPageFile = Saturated(available + swapFree);
  status->dwTotalVirtual = static_cast<DWORD>(kUserAddressSpace);
  status->dwAvailVirtual = static_cast<DWORD>(kUserAddressSpace - usedVirtual);
}

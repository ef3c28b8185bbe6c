// Host handles: real allocations behind a pointer-to-pointer, each with its
// lock count. A handle this host does not know (never made, or already
// disposed of) is never touched; the call is reported as a misuse instead.
#include <cstdlib>
#include <cstring>

#include "hostrt/host_call.h"

namespace hostrt {

// Keeps the map from each handle to its heap block, size and lock count, which the handle
// callbacks share under the host's lock. A handle is the address of the block field inside a
// heap-allocated HandleBlock, so it stays valid while the map grows or the data moves. Lock,
// unlock, size and resize look the handle up by value before they read through it. Blocks come
// from malloc and must be freed by hand before their entry is erased.
PF_Handle Host::Impl::AllocateHandle(size_t size, bool fill) {
    if (size > kMaxBlockBytes) return nullptr;
    auto block = std::make_unique<HandleBlock>();
    // One byte at least, so that an empty handle still has a block to lock.
    block->block = std::malloc(size > 0 ? size : 1);
    if (!block->block) return nullptr;
    if (fill) std::memset(block->block, kFreshMemoryByte, size);
    block->size = size;
    PF_Handle h = &block->block;
    handles.emplace(h, std::move(block));
    return h;
}

// The returned record belongs to the map and is good only until the handle is disposed of, so use
// it under the same lock.
HandleBlock* Host::Impl::FindHandle(PF_Handle h, const char* callback) {
    const auto it = handles.find(h);
    if (it != handles.end()) return it->second.get();
    Misuse(callback, h ? ": unknown or disposed handle" : ": null handle");
    return nullptr;
}

PF_Handle HostNewHandle(A_u_longlong size) {
    return GuardedCall<PF_Handle>(nullptr, nullptr, [&](Host::Impl& impl) -> PF_Handle {
        // The observer's fault comes before the allocation, so a refused request leaves no entry
        // behind and is not counted.
        if (impl.observer && impl.observer->HandleNewFails()) return nullptr;
        PF_Handle h = impl.AllocateHandle(static_cast<size_t>(size), true);
        if (h) impl.Count(HostEvent::HandleAllocated);
        return h;
    });
}

void* HostLockHandle(PF_Handle h) {
    return GuardedCall<void*>(nullptr, nullptr, [&](Host::Impl& impl) -> void* {
        if (impl.observer && impl.observer->HandleLockFails()) return nullptr;
        HandleBlock* block = impl.FindHandle(h, "lock_handle");
        if (!block) return nullptr;
        // Locks nest: two locks need two unlocks before a resize is accepted again.
        ++block->locks;
        return block->block;
    });
}

void HostUnlockHandle(PF_Handle h) {
    GuardedCall([&](Host::Impl& impl) {
        HandleBlock* block = impl.FindHandle(h, "unlock_handle");
        if (!block) return;
        if (block->locks == 0) {
            impl.Misuse("unlock_handle: handle is not locked");
            return;
        }
        --block->locks;
    });
}

void HostDisposeHandle(PF_Handle h) {
    GuardedCall([&](Host::Impl& impl) {
        const auto it = impl.handles.find(h);
        if (it == impl.handles.end()) {
            impl.Misuse(h ? "dispose_handle: unknown or disposed handle" : "dispose_handle: null handle");
            return;
        }
        // Erasing the entry destroys only the record, not the malloc block it points to, so the
        // block goes first.
        std::free(it->second->block);
        impl.handles.erase(it);
    });
}

A_u_longlong HostGetHandleSize(PF_Handle h) {
    return GuardedCall<A_u_longlong>(0, 0, [&](Host::Impl& impl) -> A_u_longlong {
        HandleBlock* block = impl.FindHandle(h, "get_handle_size");
        // An empty handle also answers 0; only the unknown one is reported as a misuse.
        return block ? block->size : 0;
    });
}

PF_Err HostResizeHandle(A_u_longlong size, PF_Handle* h) {
    return GuardedCall<PF_Err>(PF_Err_BAD_CALLBACK_PARAM, PF_Err_OUT_OF_MEMORY, [&](Host::Impl& impl) -> PF_Err {
        if (!h) return PF_Err_BAD_CALLBACK_PARAM;
        HandleBlock* block = impl.FindHandle(*h, "resize_handle");
        if (!block) return PF_Err_BAD_CALLBACK_PARAM;
        // realloc may move the data, which would leave a locked caller with a dangling pointer.
        if (block->locks > 0) {
            impl.Misuse("resize_handle: handle is locked");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        if (size > kMaxBlockBytes) return PF_Err_OUT_OF_MEMORY;
        // The result goes into a separate variable so that a failed realloc leaves the old block
        // and size in force.
        void* moved = std::realloc(block->block, size > 0 ? static_cast<size_t>(size) : 1);
        if (!moved) return PF_Err_OUT_OF_MEMORY;
        // Only the added tail is filled: growing from 10 to 16 bytes writes bytes 10 to 15 and
        // keeps the first ten.
        if (size > block->size)
            std::memset(static_cast<uint8_t*>(moved) + block->size, kFreshMemoryByte,
                        static_cast<size_t>(size) - block->size);
        block->block = moved;  // the handle itself stays the same
        block->size = static_cast<size_t>(size);
        return PF_Err_NONE;
    });
}

const PF_HandleSuite1 kHandleSuite1{HostNewHandle,     HostLockHandle,    HostUnlockHandle,
                                    HostDisposeHandle, HostGetHandleSize, HostResizeHandle};

}  // namespace hostrt

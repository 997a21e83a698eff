/*
 * Keeps three process-wide hooks, each replaced by its setter. The getters return references to
 * the slots, so callers must test for an empty function first: calling one throws.
 */
#include "LocalCases.h"

namespace {
LocalCases::Provider g_provider;
LocalCases::Replacer g_replacer;
LocalCases::StoreHook g_store;
} // namespace

void LocalCases::setProvider(Provider provider)
{
    g_provider = std::move(provider);
}

void LocalCases::setReplacer(Replacer replacer)
{
    g_replacer = std::move(replacer);
}

const LocalCases::Provider &LocalCases::provider()
{
    return g_provider;
}

const LocalCases::Replacer &LocalCases::replacer()
{
    return g_replacer;
}

void LocalCases::setStore(StoreHook hook)
{
    g_store = std::move(hook);
}

const LocalCases::StoreHook &LocalCases::store()
{
    return g_store;
}

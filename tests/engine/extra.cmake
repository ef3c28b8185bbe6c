# The tests evaluate the engine's single-precision formulas themselves, so
# they round as the engine does: no multiply-add fusion.
target_compile_options(${target} PRIVATE -ffp-contract=off)

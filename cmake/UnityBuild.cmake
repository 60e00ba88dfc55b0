# Each target's sources compile in batches: a batch parses Qt, QCoro, nlohmann
# and GoogleTest and instantiates their templates once instead of once per
# file, which roughly halves a cold build. Names local to a file (anonymous
# namespace, static) must therefore be unique within their target.
option(VORN_UNITY_BUILD "Compile each target's sources in batches" ON)
if(VORN_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  # A batch of 16 costs about a fifth less per file than one of 10 (the shared
  # templates are generated fewer times) and still recompiles in well under a
  # minute after an edit.
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  # In a batch every file but the first counts as a header to GCC, which then
  # warns about coroutine frames that hold file-local types.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

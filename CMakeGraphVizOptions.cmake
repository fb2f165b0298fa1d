# What scripts/dependency-graph.sh draws: our own libraries and programs, not the system's
# libraries nor the build's helper targets.
set(GRAPHVIZ_GRAPH_NAME "kestran_intro")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "intro_warnings;intro_cli11;check_layers;d3d8_import;intro_tests;intro_bench;.*_fuzz")

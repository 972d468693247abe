# The folders of src/, top first: each may use only itself and the folders after it. The build links
# one library per folder in this order, and the layering test reads the includes by it.
set(tarnwick_layers host shell reader archive imaging display input music process platform)

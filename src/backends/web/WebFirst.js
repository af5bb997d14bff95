//# allFunctionsCalledOnLoad
// Put before the program: nearly all of it runs as the game starts, so the browser compiles it
// all while the script arrives, not function by function on the page's thread when first called.

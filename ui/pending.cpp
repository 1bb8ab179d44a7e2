// Stubs of functions whose real bodies come with later work; each is deleted when built.

// Run flow: filled in by the start-up work.

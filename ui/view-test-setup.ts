import { configure } from '@testing-library/react';

// A cold CI machine can take over a second to load a lazily imported page into
// the document; the waits allow for it, the assertions stay the same.
configure({ asyncUtilTimeout: 5000 });

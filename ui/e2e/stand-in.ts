// The stand-in service as the end-to-end tests see it: its address and its test-control API.

export const standInOrigin: string = (process.env.VT_E2E_ORIGIN ?? 'http://127.0.0.1:5080').replace(/\/+$/, '');

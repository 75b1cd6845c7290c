// What the live views' measuring scripts share: quantiles, the stand-in's test control and a
// connected machine to watch.

/** The value at quantile q (0..1) of the values, by the nearest-rank rule. */
export const quantile = (values, q) => {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
};
export const median = (values) => quantile(values, 0.5);

/** Calls the stand-in's /__test/ routes at the origin; answers the parsed body, or null. */
export function testControl(origin) {
  return async (method, route, body) => {
    const response = await fetch(`${origin}/__test/${route}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`test control ${method} ${route}: ${response.status} ${await response.text()}`);
    const text = await response.text();
    return text === '' ? null : JSON.parse(text);
  };
}

/** The first machine whose status is Online, as the administrator's list pages it. */
export async function onlineMachine(origin, admin) {
  const login = await fetch(`${origin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: admin.email, password: admin.password, totpCode: null }),
  });
  const { accessToken } = await login.json();
  for (let page = 1; ; page++) {
    const answer = await fetch(`${origin}/api/vms?page=${page}&pageSize=100`, {
      headers: { Authorization: `Bearer ${accessToken}` },
    });
    const body = await answer.json();
    const items = body.items ?? body;
    const online = items.find((vm) => vm.status === 'Online');
    if (online) return online;
    if (!body.items || items.length === 0 || page * 100 >= (body.totalCount ?? 0)) {
      throw new Error('no machine is Online');
    }
  }
}

// Limits that the texts state in characters count Unicode code points, as the
// service counts them. A string's length counts UTF-16 units, in which an
// emoji counts twice; combining marks are code points of their own.
export function characterCount(text: string): number {
  let count = 0;
  for (const _codePoint of text) count += 1;
  return count;
}

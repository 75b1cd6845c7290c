// PLACEHOLDER: replaced by the helper that builds the Policies page.
export default function PoliciesPage() {
  return null;
}

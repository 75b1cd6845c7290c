// A view that reloads on a timer and also changes what it shows (a save, a
// decision) must not let a reload sent before the change bring the old state
// back. Every read and every change takes a ticket when it is issued; a read's
// answer is shown only while no later request has been issued, whatever the
// order in which the answers arrive.
export class NewestAnswer {
  private issued = 0;

  /** Marks a request as issued now. */
  issue(): number {
    this.issued += 1;
    return this.issued;
  }

  /** Whether no request was issued after the one holding this ticket. */
  isNewest(ticket: number): boolean {
    return ticket === this.issued;
  }
}
